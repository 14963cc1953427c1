/*
 * Edits customer records on an entry page and finds them in a query grid, on top of the shared
 * master window, which gets its SQL, messages and delete checks from customerRules. The fields are
 * bound to ADOQuery1 and travel with the record, except for two. The password box is unbound and
 * reaches the record as a hash in fillOptional, and a chosen photo waits as a path in PhotoFile
 * until afterWrite stores it under the saved key. recordShown resets both, so that nothing entered
 * for one customer reaches the next.
 */
#include "CustomerMaster.h"

#include <QFile>
#include <QGridLayout>
#include <QVBoxLayout>

#include "core/CustomerClass.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/base/PasswordHash.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlConditions.h"
#include "platform/ui/Dialogs.h"

TCustomerMaster_FM *CustomerMaster_FM = nullptr;

namespace {
MasterRules customerRules()
{
    // Two rules guard a delete: inUse is answered with the text in usageRefusal, while keeps
    // returns its own refusal, or an empty text when the customer may go.
    return MasterRules{
        .caption = QStringLiteral("客户资料"),
        .table = QStringLiteral("customer_master"),
        .keyField = QStringLiteral("cust_no"),
        .entrySelect = QStringLiteral(" select *             from customer_master                where 1 = 0"),
        .recordSelect = QStringLiteral(" Select *           from customer_master where cust_no = ?"),
        .queryBase = QStringLiteral(" select *            from customer_master where 1 = 1 "),
        .queryColumns = {QStringLiteral("cust_no"), QStringLiteral("cust_id"), QStringLiteral("cust_name"),
                          QStringLiteral("cust_phone")},
        .queryLabels = {QStringLiteral("客户编码"), QStringLiteral("身份证号码"), QStringLiteral("客户名字"),
                         QStringLiteral("联系电话")},
        .queryGrid = {{"cust_no", "客户编码", 90},          {"cust_name", "客户名字", 90},
                       {"cust_id", "身份证号码", 140},       {"cust_mender", "性别", 40},
                       {"cust_club_name", "会员类别", 80},   {"rate", "额度", 70, "0.00"},
                       {"cust_phone", "联系电话", 100},      {"cust_address", "联系地址", 160},
                       {"cust_mobile", "移动电话", 100},     {"OICQ", "OICQ号码", 80},
                       {"EMAIL", "电子邮箱", 120},           {"cust_birthday", "生日", 90, "yyyy-MM-dd"},
                       {"card_type", "卡类型", 60},          {"card_state", "卡号状态", 60},
                       {"cust_firm_no", "工商注册号", 0},    {"cust_bank", "开户银行", 0},
                       {"cust_bank_no", "银行帐号", 0},      {"cust_accounts_st", "期初余额", 0},
                       {"cust_accounts", "帐户余额", 0},     {"card_no", "卡内编码", 0}},
        .existsMessage = QStringLiteral("该客户基本信息已存在！"),
        .successMessage = QStringLiteral("该客户基本信息保存成功！"),
        .failureMessage = QStringLiteral("该客户基本信息保存失败，请稍后再试。"),
        .inUse = OutStockSql::namesCustomer,
        .usageRefusal = QStringLiteral("该客户编号已经业务发生，不容许删除"),
        // Every anonymous sale at the counter names the walk-in customer.
        .keeps = [](const QString &key) {
            return CustomerCodes::isWalkIn(key) ? QStringLiteral("散客资料不能删除！") : QString();
        },
    };
}
}

const char *storedPictureFormat(const QByteArray &bytes)
{
    // Up to two bytes count as no picture, which covers an empty or null column. Beyond that the
    // first byte decides: a bitmap file begins with the letters BM, so B gives BMP, and other
    // bytes, such as the FF D8 that opens a JPEG, give JPG.
    if (bytes.size() <= 2)
        return nullptr;
    return bytes.startsWith('B') ? "BMP" : "JPG";
}

TCustomerMaster_FM::TCustomerMaster_FM(QWidget *parent) : MasterWindow(customerRules(), parent)
{
    // The two photo buttons are created in buildTabSheet1, so it has to run before they are
    // connected.
    buildTabSheet1();
    buildGrid();
    connect(SpeedButton8, &QToolButton::clicked, this, &TCustomerMaster_FM::SpeedButton8Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &TCustomerMaster_FM::SpeedButton9Click);
    FormCreate();
}

void TCustomerMaster_FM::buildTabSheet1()
{
    DBEdit2 = boundEdit(QStringLiteral("card_no"));
    DBEdit2->setEchoMode(QLineEdit::Password);
    DBEdit1 = boundEdit(QStringLiteral("cust_no"));
    DBEdit3 = boundEdit(QStringLiteral("cust_name"));
    DBComboBox1 = new DBComboBox(TabSheet1, true);
    DBComboBox1->bind(ADOQuery1, QStringLiteral("cust_club_name"));
    DBEdit4 = boundEdit(QStringLiteral("cust_id"));
    DBComboBox2 = new DBComboBox(TabSheet1, false);
    DBComboBox2->addItems({QStringLiteral("男"), QStringLiteral("女")});
    DBComboBox2->bind(ADOQuery1, QStringLiteral("cust_mender"));
    DBEdit5 = boundEdit(QStringLiteral("cust_address"));
    DBEdit6 = boundEdit(QStringLiteral("cust_phone"));
    DBDateEdit1 = new DBDateEdit(TabSheet1);
    DBDateEdit1->bind(ADOQuery1, QStringLiteral("cust_birthday"));
    DBEdit7 = boundEdit(QStringLiteral("cust_mobile"));
    // This is a plain line edit without a binding: the stored hash does not appear in it, and the
    // typed text does not reach the record as it stands. fillOptional writes its hash when the
    // user has changed the box.
    DBEdit8 = new QLineEdit(TabSheet1);
    DBEdit8->setEchoMode(QLineEdit::Password);
    DBEdit8->setMaxLength(50);
    DBEdit9 = boundEdit(QStringLiteral("rate"));
    DBRadioGroup1 = new DBRadioGroup({QStringLiteral("正常"), QStringLiteral("禁用")}, TabSheet1);
    DBRadioGroup1->bind(ADOQuery1, QStringLiteral("card_state"));
    DBEdit10 = boundEdit(QStringLiteral("OICQ"));
    DBEdit11 = boundEdit(QStringLiteral("EMAIL"));
    DBEdit12 = boundEdit(QStringLiteral("CustMemo"));
    DBComboBox3 = new DBComboBox(TabSheet1, false);
    DBComboBox3->addItems({QStringLiteral("充值"), QStringLiteral("积分"), QStringLiteral("优惠"), QString()});
    DBComboBox3->bind(ADOQuery1, QStringLiteral("card_type"));
    // The card type stays bound to the record but gets no field on the page; the query grid shows
    // it as a column.
    DBComboBox3->hide();

    addField(QStringLiteral("卡内编码"), DBEdit2)
        ->setToolTip(QStringLiteral("如果客户卡采用磁卡，那么卡内编码就是刷磁卡的磁条号码。如果不采用磁卡，一般统一输入‘XX’。"));
    addField(QStringLiteral("客户编码"), DBEdit1);
    addField(QStringLiteral("客户名字"), DBEdit3);
    addField(QStringLiteral("会员类别"), DBComboBox1);
    addField(QStringLiteral("身份证号码"), DBEdit4);
    addField(QStringLiteral("性别"), DBComboBox2);
    addField(QStringLiteral("联系地址"), DBEdit5);
    addField(QStringLiteral("联系电话"), DBEdit6);
    addField(QStringLiteral("生日"), DBDateEdit1);
    addField(QStringLiteral("移动电话"), DBEdit7);
    addField(QStringLiteral("客户密码"), DBEdit8)->setToolTip(QStringLiteral("如涉及充值消费，可以设置客户密码进行保护。"));
    addField(QStringLiteral("额度"), DBEdit9)
        ->setToolTip(QStringLiteral("容许客户欠款上限。比如张先生可以先签单消费的最高金额是500元。"));
    addField(QStringLiteral("卡号状态"), DBRadioGroup1);
    addField(QStringLiteral("OICQ号码"), DBEdit10);
    addField(QStringLiteral("电子邮箱"), DBEdit11);
    addField(QStringLiteral("备注"), DBEdit12, true);

    // The photo stands in a column of its own beside the fields.
    auto *photo = new QWidget(TabSheet1);
    auto *photoLayout = new QGridLayout(photo);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    auto *photoLabel = new QLabel(QStringLiteral("照片"), photo);
    Image1 = new PictureBox(photo);
    Image1->setFixedSize(132, 160);
    SpeedButton8 = new QToolButton(photo);
    SpeedButton8->setText(QStringLiteral("添加图片"));
    SpeedButton9 = new QToolButton(photo);
    SpeedButton9->setText(QStringLiteral("清除图片"));
    // The photo buttons take no focus, so a click on them does not make the user leave the current
    // field and sets off no check on exit.
    SpeedButton8->setFocusPolicy(Qt::NoFocus);
    SpeedButton9->setFocusPolicy(Qt::NoFocus);
    photoLayout->addWidget(photoLabel, 0, 0, 1, 2);
    photoLayout->addWidget(Image1, 1, 0, 1, 2);
    photoLayout->addWidget(SpeedButton8, 2, 0);
    photoLayout->addWidget(SpeedButton9, 2, 1);
    photoLayout->setRowStretch(3, 1);
    // Column 4 is a gap of 16 pixels between the fields and the photo, which takes column 5 over
    // seven rows.
    entryLayout()->setColumnMinimumWidth(4, 16);
    entryLayout()->addWidget(photo, 0, 5, 7, 1, Qt::AlignTop);

    setTabOrder(DBEdit8, DBEdit9);
    for (QWidget *w : {static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(DBEdit1),
                       static_cast<QWidget *>(DBEdit10), static_cast<QWidget *>(DBEdit12)})
        checkKeyOnExit(w);
}

void TCustomerMaster_FM::buildGrid()
{
    // The footer counts the rows found; afterQuery shows the same number in Label19.
    dxDBGrid1->setFooter(QStringLiteral("cust_no"), Summary::Count, QStringLiteral("0"));
    dxDBGrid1->setGroupPanelVisible(true);

    Label19 = new QLabel(QStringLiteral("客户数量："), TabSheet2);
    static_cast<QVBoxLayout *>(TabSheet2->layout())->addWidget(Label19);
}

void TCustomerMaster_FM::FormShow()
{
    // The classes are read on each showing, so ones saved since the last time are offered too.
    offerClasses();
    MasterWindow::FormShow();
}

void TCustomerMaster_FM::offerClasses()
{
    // One step down the index of classes per class, whatever the members of the years.
    // A class longer than the price settings hold, kept by a customer from
    // before the save refused one, is his alone: offered, the save would
    // refuse it for anyone else.
    Dataset classes(&DataModule1->db());
    // The text from distinctDownIndex is followed by a select on its result, found, where each
    // class is named item. Nulls, classes with a space at any place and classes above the bound
    // length are dropped, so A B is not offered even when a customer has it.
    classes.open(distinctDownIndex(QStringLiteral("customer_master"), QStringLiteral("cust_club_name"))
                     + QStringLiteral(" select item as cust_club_name from found where item is not null "
                                      " and item not like '% %' and length(item) <= ? "),
                 {CustomerClass::LongestName});
    QStringList names;
    for (classes.first(); !classes.eof(); classes.next())
        names << classes.asString(QStringLiteral("cust_club_name"));
    DBComboBox1->setOfferedItems(names);
}

void TCustomerMaster_FM::setDefaults()
{
    // A new customer starts with an enabled card and with zero amounts and scores, so these
    // columns hold numbers rather than null. The card number starts empty and requiredFields asks
    // for it, while the preset birthday stays unless the user changes it.
    ADOQuery1->setValue(QStringLiteral("card_state"), QStringLiteral("正常"));
    ADOQuery1->setValue(QStringLiteral("card_no"), QStringLiteral(""));
    ADOQuery1->setValue(QStringLiteral("cust_birthday"), QDateTime(QDate(1985, 10, 10), QTime(0, 0)));
    for (const char *zero : {"cust_accounts", "ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount", "GetScore",
                             "PayScore", "LeftScore"})
        ADOQuery1->setValue(QString::fromLatin1(zero), 0);
}

QList<MasterWindow::Required> TCustomerMaster_FM::requiredFields() const
{
    // Each field is paired with the message for leaving it empty. The identity number is not among
    // them, as fillOptional stores a single space for an empty one.
    return {{DBEdit2, QStringLiteral("客户卡号内部码不能为空！")},
            {DBEdit1, QStringLiteral("客户编码不能为空！")},
            {DBEdit3, QStringLiteral("客户名字不能为空！")},
            {DBComboBox1, QStringLiteral("会员类别不能为空！")},
            {DBEdit5, QStringLiteral("联系地址不能为空！")},
            {DBEdit6, QStringLiteral("联系电话不能为空！")},
            {DBEdit7, QStringLiteral("移动电话不能为空！")}};
}

bool TCustomerMaster_FM::recordAccepted()
{
    // The price settings keep a row per class only up to their width: a
    // longer class could never stop its receipts showing unit prices. A
    // class the customer had before is his to keep.
    const QString club = DBComboBox1->currentText();
    // The second comparison uses the value loaded for this record, so a switch to a different
    // over-long class is refused even when another customer holds that class.
    if (CustomerClass::fits(club)
        || club == ADOQuery1->originalValue(QStringLiteral("cust_club_name")).toString())
        return true;
    Dialogs::showMessage(QStringLiteral("会员类别不能超过%1个字！").arg(CustomerClass::LongestName));
    DBComboBox1->setFocus();
    return false;
}

void TCustomerMaster_FM::fillOptional()
{
    if (DBEdit4->text().isEmpty())
        ADOQuery1->setValue(QStringLiteral("cust_id"), QStringLiteral(" "));
    // An untouched password box keeps the stored password; one emptied on
    // purpose removes it.
    if (DBEdit8->isModified())
        ADOQuery1->setValue(QStringLiteral("Card_Code"),
                            DBEdit8->text().isEmpty() ? QString() : PasswordHash::hash(DBEdit8->text()));
}

bool TCustomerMaster_FM::afterWrite()
{
    // The next customer is offered the class this one was given.
    offerClasses();
    // The modified flag must be reset together with the text: an empty box still marked as
    // modified would make the next fillOptional remove the password just stored.
    DBEdit8->clear();
    DBEdit8->setModified(false);
    // Without a chosen file there is no photo to write. One cleared in SpeedButton9Click needs
    // nothing here, as it was set to null in the record itself.
    if (PhotoFile.isEmpty())
        return true;
    // The key comes from the record as saved, so the update finds the row of a new or renumbered
    // customer too.
    const QString key = ADOQuery1->asString(QStringLiteral("cust_no"));
    try {
        QFile file(PhotoFile);
        // The file is read now, not when it was chosen. If it was moved or locked in between, the
        // failure ends in the message below and the record is kept.
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(file.errorString());
        const QByteArray bytes = file.readAll();
        DataModule1->ExecuteSQL(QStringLiteral(" Update customer_master  set [photo]= ?                   where "
                                               "cust_no = ?"),
                                DataModule1->ADOQFree, {bytes, key});
        // The entry row now carries the stored picture, so a later clear sees it.
        ADOQuery1->open(rules().recordSelect, {key});
    } catch (const std::exception &e) {
        // The record itself is saved; the message says what is missing.
        PhotoFile.clear();
        // The preview goes together with the path, so a photo that failed is not shown as if it
        // were stored.
        Image1->clearPicture();
        Dialogs::showMessage(QStringLiteral("图片信息未存入。\n") + errorText(e));
        return false;
    }
    return true;
}

void TCustomerMaster_FM::afterQuery()
{
    Label19->setText(QStringLiteral("客户数量：%1").arg(ADOQuery2->recordCount()));
}

void TCustomerMaster_FM::recordShown()
{
    // The former customer's entries are dropped ahead of the early return. Otherwise an empty
    // entry row would keep showing his picture, and a path left in PhotoFile would be stored for
    // the next customer saved.
    PhotoFile.clear();
    Image1->clearPicture();
    DBEdit8->clear();
    DBEdit8->setModified(false);
    if (ADOQuery1->recNo() < 0 || !ADOQuery1->hasField(QStringLiteral("Photo")))
        return;
    // A null column becomes an empty array, for which storedPictureFormat returns nullptr, and the
    // picture box stays empty.
    const QByteArray bytes = ADOQuery1->value(QStringLiteral("Photo")).toByteArray();
    if (const char *format = storedPictureFormat(bytes))
        Image1->setImageData(bytes, format);
}

void TCustomerMaster_FM::SpeedButton8Click()
{
    const QString path = Dialogs::getOpenFileName(
        this, QStringLiteral("添加图片"),
        QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    // A cancelled dialog returns an empty path and leaves the earlier choice and the picture as
    // they were.
    if (path.isEmpty())
        return;
    // The picture is shown at once as a preview, while the database gets it in afterWrite.
    // Choosing again before the save replaces the path, so the last file counts.
    Image1->loadFile(path);
    PhotoFile = path;
}

void TCustomerMaster_FM::SpeedButton9Click()
{
    Image1->clearPicture();
    // A file chosen but not yet saved is forgotten here, so afterWrite has nothing to store.
    PhotoFile.clear();
    // Outside an edit this clears just the display and the stored photo remains. During an edit
    // the field becomes a null of byte-array type, not an empty array, and goes out with the
    // record.
    if (ADOQuery1->isEditing())
        ADOQuery1->setValue(QStringLiteral("Photo"), QVariant(QMetaType::fromType<QByteArray>()));
}
