#include "MasterWindow.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "LookupDialogs.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Schema.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ToolBar.h"

MasterWindow::MasterWindow(const MasterRules &rules, QWidget *parent) : WindowBase(parent), m_rules(rules)
{
    setWindowTitle(rules.caption);
    resize(780, 480);

    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    ADOQuery1->setUpdateTable(rules.table, {rules.keyField});
    ADOQuery1->setKeyGenerated(rules.keyGenerated);
    ADOQuery2 = new Dataset(&DataModule1->db(), this);

    buildPanel1();
    RzPageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    m_entryLayout = new QGridLayout(TabSheet1);
    m_entryLayout->setContentsMargins(24, 20, 24, 20);
    m_entryLayout->setHorizontalSpacing(12);
    m_entryLayout->setVerticalSpacing(10);
    m_entryLayout->setColumnStretch(1, 1);
    m_entryLayout->setColumnStretch(3, 1);
    m_entryLayout->setColumnMinimumWidth(2, 90);
    RzPageControl1->addTab(TabSheet1, QStringLiteral("业务录入"));
    buildTabSheet2();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Panel1);
    layout->addWidget(RzPageControl1, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &MasterWindow::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &MasterWindow::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &MasterWindow::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &MasterWindow::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &MasterWindow::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &MasterWindow::SpeedButton6Click);
    if (SpeedButton7)
        connect(SpeedButton7, &QToolButton::clicked, this, &MasterWindow::SpeedButton7Click);
    connect(RzPageControl1, &QTabWidget::currentChanged, this, &MasterWindow::RzPageControl1Change);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &MasterWindow::dxDBGrid1DblClick);
    connect(ADOQuery1, &Dataset::newRecord, this, [this] { setDefaults(); });
    connect(ADOQuery1, &Dataset::currentChanged, this, [this] { recordShown(); });
    SetBrowseMode();
}

void MasterWindow::buildPanel1()
{
    // Tab reaches the buttons and Enter or Space presses them, so a record is
    // worked without the mouse; a click leaves the field being typed in as it
    // is (no key check on the way to "取消").
    auto *bar = new ToolBar(this, ToolBar::Look::Flat);
    Panel1 = bar;
    SpeedButton1 = bar->add(QStringLiteral("新建"), ToolBar::TakesFocus::ByTab, QStyle::SP_FileIcon);
    SpeedButton2 = bar->add(QStringLiteral("修改"), ToolBar::TakesFocus::ByTab, QStyle::SP_FileDialogDetailedView);
    SpeedButton3 = bar->add(QStringLiteral("删除"), ToolBar::TakesFocus::ByTab, QStyle::SP_TrashIcon);
    SpeedButton4 = bar->add(QStringLiteral("保存"), ToolBar::TakesFocus::ByTab, QStyle::SP_DialogSaveButton);
    SpeedButton5 = bar->add(QStringLiteral("取消"), ToolBar::TakesFocus::ByTab, QStyle::SP_DialogCancelButton);
}

void MasterWindow::buildTabSheet2()
{
    TabSheet2 = new QWidget;
    auto *layout = new QVBoxLayout(TabSheet2);
    auto *filters = m_filters = new QGridLayout;
    QLabel **labels[] = {&Label2, &Label3, &Label4, &Label5};
    QLineEdit **edits[] = {&Edit2, &Edit3, &Edit4, &Edit5};
    for (int i = 0; i < 4; ++i) {
        *labels[i] = new QLabel(m_rules.queryLabels.value(i), TabSheet2);
        *edits[i] = new QLineEdit(TabSheet2);
        filters->addWidget(*labels[i], i / 2, (i % 2) * 2);
        filters->addWidget(*edits[i], i / 2, (i % 2) * 2 + 1);
        (*labels[i])->setBuddy(*edits[i]);
        (*labels[i])->setVisible(i < m_rules.queryLabels.size());
        (*edits[i])->setVisible(i < m_rules.queryLabels.size());
    }
    SpeedButton6 = ToolBar::button(TabSheet2, QStringLiteral("模糊查询"), ToolBar::TakesFocus::ByTab,
                                   QStyle::SP_FileDialogContentsView);
    filters->addWidget(SpeedButton6, 0, 4);
    SpeedButton7 = nullptr;
    if (m_rules.hasExport) {
        SpeedButton7 = ToolBar::button(TabSheet2, QStringLiteral("查询打印"), ToolBar::TakesFocus::ByTab,
                                       QStyle::SP_DialogSaveButton);
        filters->addWidget(SpeedButton7, 1, 4);
    }
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    layout->addLayout(filters);
    dxDBGrid1 = new DataGrid(TabSheet2);
    dxDBGrid1->setDataset(ADOQuery2);
    for (const MasterRules::GridColumn &c : m_rules.queryGrid) {
        DataGridColumn &column =
            dxDBGrid1->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width);
        column.visible = c.width > 0;
        if (c.format)
            column.displayFormat = QString::fromUtf8(c.format);
    }
    dxDBGrid1->columnsChanged();
    layout->addWidget(dxDBGrid1, 1);
    RzPageControl1->addTab(TabSheet2, QStringLiteral("业务查询"));
}

QLabel *MasterWindow::addField(const QString &label, QWidget *control, bool wide)
{
    auto *l = new QLabel(label, TabSheet1);
    l->setBuddy(control);
    control->setParent(TabSheet1);
    if (wide && m_entryCount % 2)
        ++m_entryCount;
    const int row = m_entryCount / 2;
    const int column = (m_entryCount % 2) * 2;
    m_entryLayout->addWidget(l, row, column);
    m_entryLayout->addWidget(control, row, column + 1, 1, wide ? 3 : 1);
    m_entryCount += wide ? 2 : 1;
    m_entryLayout->setRowStretch(row + 1, 1);
    m_entryLayout->setRowStretch(row, 0);
    return l;
}

QWidget *MasterWindow::sideBySide(QWidget *first, const QString &between, QWidget *second)
{
    auto *box = new QWidget(TabSheet1);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first, 1);
    row->addWidget(new QLabel(between, box));
    row->addWidget(second, 1);
    return box;
}

DBEdit *MasterWindow::boundEdit(const QString &field)
{
    auto *edit = new DBEdit(TabSheet1);
    edit->bind(ADOQuery1, field);
    const TableDef *t = Schema::instance().table(m_rules.table);
    for (const ColumnDef &c : t ? t->columns : QList<ColumnDef>()) {
        if (c.name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // Amounts and counts take only what reads as a number.
        if (c.type == ColumnType::Money || c.type == ColumnType::Float)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), edit));
        // Nine digits: any of them is a value the engine's integer column
        // holds, and the count read back from it is never wrapped round.
        if (c.type == ColumnType::Integer)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), edit));
    }
    return edit;
}

void MasterWindow::checkKeyOnExit(QWidget *control)
{
    // WindowBase filters every event of the shown window, focus changes included.
    m_keyExitControls << control;
}

namespace {
// The operator leaves a field only for another field of the window. A message
// box, another window or a context menu taking the focus for a moment is no
// leaving: the question of "保存" must not bring the key check along.
bool movesWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
}

bool MasterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && editing() && !m_checkingKey && m_keyExitControls.contains(watched)
        && movesWithinWindow(static_cast<QFocusEvent *>(event)->reason())) {
        m_checkingKey = true;
        DBEdit1Exit();
        m_checkingKey = false;
    }
    return WindowBase::eventFilter(watched, event);
}

QString MasterWindow::controlText(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(control))
        return c->currentText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        return s->text().trimmed();
    return {};
}

void MasterWindow::FormCreate()
{
    RzPageControl1->setCurrentWidget(TabSheet1);
}

bool MasterWindow::windowKey(QKeyEvent *event)
{
    // Esc would close the window and drop the record being typed without a
    // word; only 取消 abandons it, and Esc closes the window between records.
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && editing();
}

void MasterWindow::FormShow()
{
    ADOQuery1->open(m_rules.entrySelect);
    if (m_rules.startsWithNew)
        SpeedButton1Click();
    else
        SpeedButton5Click();
}

void MasterWindow::setMode(bool editing)
{
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton3})
        b->setEnabled(!editing);
    for (QToolButton *b : {SpeedButton4, SpeedButton5})
        b->setEnabled(editing);
    TabSheet1->setEnabled(editing);
    if (editing)
        RzPageControl1->setCurrentWidget(TabSheet1);
    modeChanged(editing);
}

void MasterWindow::SpeedButton1Click()
{
    SetEditMode();
    OldKey.clear();
    ADOQuery1->append();
    firstField()->setFocus();
}

void MasterWindow::SpeedButton2Click()
{
    if (ADOQuery1->isEmpty())
        return;
    SetEditMode();
    if (m_rules.remembersOldKey)
        OldKey = ADOQuery1->asString(m_rules.keyField);
    ADOQuery1->edit();
    firstField()->setFocus();
}

void MasterWindow::SpeedButton3Click()
{
    if (ADOQuery1->isEmpty())
        return;
    // Delete takes the record of the entry tab, not a row chosen in the query
    // grid: the question is asked with that record in view.
    RzPageControl1->setCurrentWidget(TabSheet1);
    if (const QString refusal = m_rules.keeps ? m_rules.keeps(ADOQuery1->asString(m_rules.keyField)) : QString();
        !refusal.isEmpty()) {
        Dialogs::showMessage(refusal);
        return;
    }
    if (Dialogs::messageBox(QStringLiteral("是否删除该记录信息？"), QStringLiteral("警告"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
        != QMessageBox::Yes)
        return;
    try {
        const QString key = ADOQuery1->asString(m_rules.keyField);
        if (m_rules.inUse && m_rules.inUse(DataModule1->db(), key)) {
            Dialogs::showMessage(m_rules.usageRefusal);
            return;
        }
        Connection &db = DataModule1->db();
        QString refusal;
        {
            // The refusal is told once the transaction is over: no box while
            // the database is held for a write.
            Transaction tx(db);
            refusal = deleteRefusal(key);
            if (refusal.isEmpty()) {
                beforeDelete(key);
                ADOQuery1->deleteRecord();
                tx.commit();
            }
        }
        if (!refusal.isEmpty()) {
            Dialogs::showMessage(refusal);
            return;
        }
    } catch (const std::exception &e) {
        // The record may have left the list before the database refused it.
        try {
            ADOQuery1->refresh();
        } catch (const std::exception &) {
        }
        Dialogs::showMessage(deleteFailureMessage(errorText(e)));
        return;
    }
    Dialogs::showMessage(QStringLiteral("删除成功！"));
}

void MasterWindow::SpeedButton4Click()
{
    if (!editing())
        return;
    if (Dialogs::question(QStringLiteral("是否保存该记录信息？")) != QMessageBox::Yes)
        return;
    if (!numbersTaken())
        return;
    // A text of blanks counts as filled.
    for (const Required &r : requiredFields()) {
        if (controlText(r.control).isEmpty()) {
            Dialogs::showMessage(r.message);
            r.control->setFocus();
            return;
        }
    }
    // The check on leaving the code is skipped when "保存" is clicked from it:
    // the duplicate must get our message, not the database's refusal.
    if (keyTaken()) {
        Dialogs::showMessage(m_rules.existsMessage);
        keyField()->setFocus();
        return;
    }
    if (!recordAccepted())
        return;
    try {
        fillOptional();
        writeRecord();
    } catch (const std::exception &e) {
        Dialogs::showMessage(saveFailureMessage(errorText(e)));
        // The record is still in edit with what was typed.
        return;
    }
    SetBrowseMode();
    if (afterWrite())
        Dialogs::showMessage(m_rules.successMessage);
}

void MasterWindow::writeRecord()
{
    MasterRecord::save(DataModule1->db(), *ADOQuery1, m_rules.table, m_rules.keyField);
}

QString MasterWindow::saveFailureMessage(const QString &error) const
{
    return m_rules.failureMessage + QLatin1Char('\n') + error;
}

bool MasterWindow::numbersTaken()
{
    // Saving must not write an earlier value the operator no longer sees.
    QString error;
    if (DBEdit *edit = DBEdit::firstUntaken(TabSheet1, &error)) {
        Dialogs::showMessage(error);
        edit->setFocus();
        return false;
    }
    return true;
}

void MasterWindow::SpeedButton5Click()
{
    // The edit ends before the entry page is disabled, so the field losing
    // the focus on the way is no key check.
    ADOQuery1->cancel();
    SetBrowseMode();
}

bool MasterWindow::keyTaken()
{
    // A key the engine numbers is typed by nobody, and a window without an
    // "already exists" message keeps its own key rules.
    if (m_rules.keyGenerated)
        return false;
    const QString text = controlText(keyField());
    if (text.isEmpty() || m_rules.existsMessage.isEmpty())
        return false;
    const Dataset::State state = ADOQuery1->state();
    const bool check = state == Dataset::State::Insert
        || (state == Dataset::State::Edit && m_rules.keyCheckWhenEditing && text != OldKey);
    return check
        && MasterRecord::found(DataModule1->db(),
                               QStringLiteral(" select %1 from %2 where %1 = ?").arg(m_rules.keyField, m_rules.table),
                               {text});
}

void MasterWindow::DBEdit1Exit()
{
    if (keyTaken()) {
        Dialogs::showMessage(m_rules.existsMessage);
        // Back to the code once the focus change under way has finished;
        // taking it back inside that change would start another one.
        QTimer::singleShot(0, keyField(), [field = keyField()] { field->setFocus(); });
    }
}

void MasterWindow::SpeedButton6Click()
{
    QString sql = m_rules.queryBase;
    QVariantList params;
    addQueryConditions(sql, params);
    ADOQuery2->open(sql, params);
    afterQuery();
}

void MasterWindow::addQueryConditions(QString &sql, QVariantList &params)
{
    const QLineEdit *edits[] = {Edit2, Edit3, Edit4, Edit5};
    for (int i = 0; i < 4; ++i)
        addContains(sql, params, m_rules.queryColumns.value(i), edits[i]->text());
}

void MasterWindow::addContains(QString &sql, QVariantList &params, const QString &column, const QString &text)
{
    if (text.isEmpty())
        return;
    sql += QStringLiteral(" and %1 like ?").arg(column) + QLatin1String(LikeEscape);
    params << containsPattern(text);
}

void MasterWindow::replaceFilterEdit(QLineEdit *edit, QWidget *control)
{
    const int at = m_filters->indexOf(edit);
    int row, column, rows, columns;
    m_filters->getItemPosition(at, &row, &column, &rows, &columns);
    edit->hide();
    control->setParent(TabSheet2);
    m_filters->addWidget(control, row, column);
    for (QLabel *label : {Label2, Label3, Label4, Label5}) {
        if (label->buddy() == edit) {
            label->setBuddy(control);
            label->show();
        }
    }
}

QString MasterWindow::deleteFailureMessage(const QString &error) const
{
    return QStringLiteral("数据库出错，删除失败！请稍后再试。\n") + error;
}

void MasterWindow::pickInto(LookupForm *dialog, const QString &field)
{
    Dialogs::execModal(dialog);
    const QString picked = dialog->key();
    if (!picked.isEmpty() && ADOQuery1->isEditing())
        ADOQuery1->setValue(field, picked);
}

QLineEdit *MasterWindow::lookedUpEdit(const QString &field, const QString &select)
{
    auto *edit = new QLineEdit(TabSheet1);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    auto show = [this, edit, field, select] {
        QString text;
        if (!ADOQuery1->isEmpty() && ADOQuery1->hasField(field) && !ADOQuery1->isNull(field))
            text = Dataset::toText(DataModule1->db().scalar(select, {ADOQuery1->value(field)}));
        edit->setText(text);
    };
    connect(ADOQuery1, &Dataset::currentChanged, edit, show);
    connect(ADOQuery1, &Dataset::rowsChanged, edit, show);
    connect(ADOQuery1, &Dataset::valueChanged, edit, [this, show, field](int, int column) {
        if (column < 0 || ADOQuery1->fieldName(column).compare(field, Qt::CaseInsensitive) == 0)
            show();
    });
    return edit;
}

void MasterWindow::SpeedButton7Click()
{
    DataModule1->ExportGrid(dxDBGrid1);
}

void MasterWindow::RzPageControl1Change(int)
{
    if (ADOQuery1->isEditing() && RzPageControl1->currentWidget() != TabSheet1)
        RzPageControl1->setCurrentWidget(TabSheet1);
}

void MasterWindow::dxDBGrid1DblClick()
{
    if (ADOQuery2->isEmpty() || ADOQuery1->isEditing())
        return;
    const QString key = ADOQuery2->asString(m_rules.keyField);
    ADOQuery1->open(m_rules.recordSelect, {key});
    ADOQuery1->first();
    SetBrowseMode();
    RzPageControl1->setCurrentWidget(TabSheet1);
}
