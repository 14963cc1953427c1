#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include "MasterRecord.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/WindowBase.h"

class QGridLayout;
class LookupForm;

// What one master data window declares: its table and key, its statements,
// its required fields and its messages. The window pattern does the rest.
struct MasterRules
{
    QString caption;
    QString table;
    QString keyField;
    bool keyGenerated = false;  // the key is numbered by the engine
    QString entrySelect;        // every column of the table, no row ("where 1 = 0")
    QString recordSelect;       // one record by its key, bound
    QString queryBase;          // the fuzzy query's base, ending in "where 1 = 1 "
    QStringList queryColumns;   // the columns Edit2 to Edit5 search
    QStringList queryLabels;    // an edit without a label is not shown
    // The query grid's columns; a width of 0 keeps the column hidden.
    struct GridColumn
    {
        const char *field, *caption;
        int width;
        const char *format = nullptr;   // numbers and dates in the cells
    };
    QList<GridColumn> queryGrid;
    QString existsMessage;
    QString successMessage;
    // Says in Chinese what failed; the engine's reason follows on a line of its own.
    QString failureMessage;
    // The usage check: true when business was done with the key; empty when
    // any record may go.
    std::function<bool(Connection &, const QString &)> inUse;
    QString usageRefusal;
    // Records that must stay whatever their use: the refusal, or empty text
    // when the record may go.
    std::function<QString(const QString &key)> keeps;
    bool keyCheckWhenEditing = true;     // the key check also runs on a changed key of an existing record
    bool remembersOldKey = true;
    bool startsWithNew = false;
    bool hasExport = true;
};

// The master data window pattern: a toolbar "新建", "修改", "删除", "保存",
// "取消"; the entry page "业务录入" showing one record of ADOQuery1; the
// query page "业务查询" with four filter edits, "模糊查询", "查询打印" and
// a grid on ADOQuery2. Browse mode shows the record read-only; edit mode
// (New, Edit) edits it until Save or Cancel.
class MasterWindow : public WindowBase
{
    Q_OBJECT
public:
    // Panel1: the toolbar
    QWidget *Panel1;
    QToolButton *SpeedButton1;   // 新建
    QToolButton *SpeedButton2;   // 修改
    QToolButton *SpeedButton3;   // 删除
    QToolButton *SpeedButton4;   // 保存
    QToolButton *SpeedButton5;   // 取消
    QTabWidget *RzPageControl1;
    // TabSheet1: 业务录入, bound to ADOQuery1
    QWidget *TabSheet1;
    // TabSheet2: 业务查询
    QWidget *TabSheet2;
    QLabel *Label2, *Label3, *Label4, *Label5;
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5;
    QToolButton *SpeedButton6;   // 模糊查询
    QToolButton *SpeedButton7;   // 查询打印; nullptr where the window has no export
    DataGrid *dxDBGrid1;         // the query grid on ADOQuery2
    Dataset *ADOQuery1;          // the entry record
    Dataset *ADOQuery2;          // the query's rows
    QString OldKey;              // the key as it was when Edit was pressed

    const MasterRules &rules() const { return m_rules; }
    bool editing() const { return ADOQuery1->isEditing(); }

public slots:
    virtual void FormCreate();
    virtual void SpeedButton1Click();
    virtual void SpeedButton2Click();
    virtual void SpeedButton3Click();
    virtual void SpeedButton4Click();
    virtual void SpeedButton5Click();
    virtual void SpeedButton6Click();
    virtual void SpeedButton7Click();
    // Leaving the key field: the duplicate-key check.
    virtual void DBEdit1Exit();
    void RzPageControl1Change(int index);
    void dxDBGrid1DblClick();

protected:
    MasterWindow(const MasterRules &rules, QWidget *parent);

    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    void SetBrowseMode() { setMode(false); }
    void SetEditMode() { setMode(true); }

    // Layout of the entry page, in tab order: a label and its control, two
    // pairs to a row; wide fields take a whole row.
    QLabel *addField(const QString &label, QWidget *control, bool wide = false);
    QGridLayout *entryLayout() const { return m_entryLayout; }
    // Two controls in one field, a word between them ("至").
    QWidget *sideBySide(QWidget *first, const QString &between, QWidget *second);
    // A bound edit on the entry record; amounts and counts take only numbers.
    DBEdit *boundEdit(const QString &field);
    // Makes leaving the control run the key check (the key field itself always does).
    void checkKeyOnExit(QWidget *control);

    // What differs per window.
    virtual void setDefaults() {}
    virtual QWidget *firstField() const = 0;
    virtual QWidget *keyField() const = 0;
    // The required fields in order: the control, which gets the focus when
    // empty, and the message then.
    struct Required
    {
        QWidget *control;
        QString message;
    };
    virtual QList<Required> requiredFields() const = 0;
    // Empty optional fields that get a value before the write.
    virtual void fillOptional() {}
    // Inside the delete's transaction, before anything is written: the
    // refusal of a record that must stay as the database stands now, or
    // empty text when it may go.
    virtual QString deleteRefusal(const QString &key) { Q_UNUSED(key); return QString(); }
    // Inside the delete's transaction, before the record goes.
    virtual void beforeDelete(const QString &key) { Q_UNUSED(key); }
    // Checks of the window's own after the required fields; false, with the
    // reason told and the focus set, stops the save.
    virtual bool recordAccepted() { return true; }
    // The write itself, in one transaction; throws on a database error, which
    // leaves nothing written. By default the entry record is posted.
    virtual void writeRecord();
    virtual QString saveFailureMessage(const QString &error) const;
    // Steps after the record is written (outside its transaction). False when
    // a step failed and told the operator so; the plain success message is
    // then not shown.
    virtual bool afterWrite() { return true; }
    virtual void afterQuery() {}
    // The fuzzy query's conditions after its base; by default each filled
    // edit adds "its column contains the text".
    virtual void addQueryConditions(QString &sql, QVariantList &params);
    static void addContains(QString &sql, QVariantList &params, const QString &column, const QString &text);
    // Puts another control in the place of a filter edit, which is hidden.
    void replaceFilterEdit(QLineEdit *edit, QWidget *control);
    virtual QString deleteFailureMessage(const QString &error) const;
    // A find button: the look-up dialog, then the field of the record being
    // edited takes the key of the dialog's current row (an empty list picks
    // nothing, and the typed text stays).
    void pickInto(LookupForm *dialog, const QString &field);
    // A read-only edit showing what the select (bound to the value of the
    // entry record's field) finds, following the field as it is typed.
    QLineEdit *lookedUpEdit(const QString &field, const QString &select);
    // The record is shown: a new, moved or reloaded current row.
    virtual void recordShown() {}
    // Browse or edit mode was entered: controls of the window's own follow.
    virtual void modeChanged(bool editing) { Q_UNUSED(editing); }

    static QString controlText(QWidget *control);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False, with the reason told, when a number field's text is no number.
    bool numbersTaken();
    // True when the typed key is another record's.
    bool keyTaken();
    void buildPanel1();
    void buildTabSheet2();
    // The toolbar and the entry page follow whether the record is being edited.
    void setMode(bool editing);

    MasterRules m_rules;
    QGridLayout *m_entryLayout;
    QGridLayout *m_filters;
    int m_entryCount = 0;
    bool m_checkingKey = false;
    QList<QWidget *> m_keyExitControls;
};
