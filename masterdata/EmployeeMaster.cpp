/*
 * Gives the shared master window what it needs to edit rows of employee_master. One function packs
 * the SQL, the captions, the messages and the usage test into a rules record, and the constructor
 * hands that to the base class, builds controls bound to ADOQuery1 and runs FormCreate last. The
 * overrides then supply default values, the mandatory fields, Enter on the birthday and two delete
 * hooks. One hook can refuse with a message, the other clears or redirects what refers to the
 * employee.
 */
#include "EmployeeMaster.h"

#include <QKeyEvent>

#include "core/DataModule.h"
#include "core/OutStockSql.h"

TEmployeeMaster_FM *EmployeeMaster_FM = nullptr;

namespace {
MasterRules employeeRules()
{
    // The condition 1 = 0 matches no row, so entrySelect yields the columns of the table without
    // any data. In queryBase the condition 1 = 1 holds for each row and lets further conditions
    // follow with "and". queryLabels belong to queryColumns by position, so the two lists must
    // change together.
    return MasterRules{
        .caption = QStringLiteral("员工资料"),
        .table = QStringLiteral("employee_master"),
        .keyField = QStringLiteral("empl_no"),
        .entrySelect = QStringLiteral(" select *             from employee_master                where 1 = 0"),
        .recordSelect = QStringLiteral(" select *            from employee_master where empl_no = ?"),
        .queryBase = QStringLiteral(" select *            from employee_master where 1 = 1 "),
        .queryColumns = {QStringLiteral("empl_no"), QStringLiteral("empl_id"), QStringLiteral("empl_name"),
                          QStringLiteral("empl_phone")},
        .queryLabels = {QStringLiteral("职员编码"), QStringLiteral("身份证号码"), QStringLiteral("职员名字"),
                         QStringLiteral("联系电话")},
        .queryGrid = {{"empl_no", "工号", 70},       {"empl_name", "姓名", 70},
                       {"empl_id", "身份证号", 140},  {"empl_mender", "性别", 40},
                       {"empl_birthday", "生日", 80, "yyyy-MM-dd"}, {"empl_address", "地址", 130},
                       {"empl_phone", "电话", 90},    {"empl_mobile", "手机", 90}},
        .existsMessage = QStringLiteral("该职员基本信息已存在！"),
        .successMessage = QStringLiteral("该职员基本信息保存成功！"),
        .failureMessage = QStringLiteral("该职员基本信息保存失败，请稍后再试。"),
        .inUse = OutStockSql::namesEmployee,
        .usageRefusal = QStringLiteral("该员工编号已经业务发生，不容许删除"),
        // Deleting oneself would end the session's login with no record behind it.
        .keeps = [](const QString &key) {
            // Case is ignored, so an operator logged in as a01 is also recognised under the key
            // A01. For another key the result is an empty string, which carries no objection.
            return key.compare(DataModule1->LoginNo, Qt::CaseInsensitive) == 0
                ? QStringLiteral("不能删除当前登录的员工！")
                : QString();
        },
    };
}
}

TEmployeeMaster_FM::TEmployeeMaster_FM(QWidget *parent) : MasterWindow(employeeRules(), parent)
{
    DBEdit1 = boundEdit(QStringLiteral("empl_no"));
    DBEdit2 = boundEdit(QStringLiteral("empl_name"));
    DBComboBox1 = new DBComboBox(TabSheet1, false);
    DBComboBox1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    DBComboBox1->bind(ADOQuery1, QStringLiteral("empl_mender"));
    DBEdit3 = boundEdit(QStringLiteral("empl_id"));
    DBEdit4 = boundEdit(QStringLiteral("empl_phone"));
    DBEdit5 = boundEdit(QStringLiteral("empl_address"));
    DBEdit6 = boundEdit(QStringLiteral("empl_mobile"));
    DBDateEdit1 = new DBDateEdit(TabSheet1);
    DBDateEdit1->bind(ADOQuery1, QStringLiteral("empl_birthday"));

    addField(QStringLiteral("职员编码"), DBEdit1);
    addField(QStringLiteral("职员名字"), DBEdit2);
    addField(QStringLiteral("性别"), DBComboBox1);
    addField(QStringLiteral("身份证号码"), DBEdit3);
    addField(QStringLiteral("联系电话"), DBEdit4);
    addField(QStringLiteral("联系地址"), DBEdit5);
    addField(QStringLiteral("移动电话"), DBEdit6);
    addField(QStringLiteral("生日"), DBDateEdit1);
    checkKeyOnExit(DBEdit1);
    resize(760, 420);

    dxDBGrid1->setGroupPanelVisible(true);
    // Stays last, because the fields must exist and be bound before the base class finishes its
    // setup.
    FormCreate();
}

bool TEmployeeMaster_FM::windowKey(QKeyEvent *event)
{
    // Key_Return is the main key and Key_Enter the one on the number pad; both count.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    // The date box may hand the focus to a child widget of its own, so its descendants are tested
    // as well. Without that test, Enter pressed inside such a child would miss the shortcut.
    if (enter && focus && (focus == DBDateEdit1 || DBDateEdit1->isAncestorOf(focus))) {
        SpeedButton4Click();
        return true;
    }
    return MasterWindow::windowKey(event);
}

void TEmployeeMaster_FM::setDefaults()
{
    ADOQuery1->setValue(QStringLiteral("empl_birthday"), QDateTime(QDate(1985, 10, 10), QTime(0, 0)));
    ADOQuery1->setValue(QStringLiteral("empl_mender"), QStringLiteral("男"));
}

QList<MasterWindow::Required> TEmployeeMaster_FM::requiredFields() const
{
    // Address comes before phone here, the reverse of their order on the form. Sex, mobile number
    // and birthday are not listed.
    return {{DBEdit1, QStringLiteral("职员编码不能为空！")},
            {DBEdit2, QStringLiteral("职员名字不能为空！")},
            {DBEdit3, QStringLiteral("身份证号不能为空！")},
            {DBEdit5, QStringLiteral("联系地址不能为空！")},
            {DBEdit4, QStringLiteral("联系电话不能为空！")}};
}

// Compares the count of holders with the count when this key is passed in. With one holder, 1
// falls to 0 when that employee is named, and the delete is refused. With no holder at all the
// first test fails, so nobody is blocked.
QString TEmployeeMaster_FM::deleteRefusal(const QString &key)
{
    // The employee's rights go with the record: the last holder of the rights
    // window's key would leave nobody to hand rights out.
    if (DataModule1->RightsKeyHolders() > 0 && DataModule1->RightsKeyHolders(key) == 0)
        return QStringLiteral("至少要有一名员工保留授权设置的权限！");
    return QString();
}

void TEmployeeMaster_FM::beforeDelete(const QString &key)
{
    Connection &db = DataModule1->db();
    // Rights left behind would pass to the next employee given this code, and
    // the staff under this one would hang from nobody in the staff tree.
    if (db.hasTable(QStringLiteral("UserObject")))
        db.exec(QStringLiteral("delete from UserObject where LoginNo = ?"), {key});
    // Must run while the employee's row still exists, since the parent is read from it. The staff
    // below move up one level: if A leads B and B leads C, deleting B puts C under A. A null
    // parent is replaced by an empty string value.
    const QVariant parent = db.scalar(QStringLiteral("select ParentNo from employee_master where empl_no = ?"), {key});
    db.exec(QStringLiteral("update employee_master set ParentNo = ? where ParentNo = ?"),
            {parent.isNull() ? QVariant(QString()) : parent, key});
}
