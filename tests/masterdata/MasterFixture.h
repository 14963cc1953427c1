#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "masterdata/MasterSchema.h"
#include "tests/support/CoreFixture.h"

// A fresh database with the master data tables and the bills the master
// windows look at.
class MasterTest : public CoreTest
{
protected:
    void SetUp() override
    {
        registerMasterdataSchema();
        CoreTest::SetUp();
    }

    void addBill(const QString &no, const QString &customer, const QString &employee = QStringLiteral("E0"),
                 const QString &state = QStringLiteral("Online"))
    {
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_cust_no, out_s_empl_no, out_s_handle_No, [Delete]) "
                                 "values (?, ?, ?, ?, ?)"),
                  {no, customer, employee, employee, state});
    }
    int rows(const QString &table, const QString &column, const QString &value)
    {
        return count(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), {value});
    }
    QString read(const QString &sql, const QVariantList &params = {})
    {
        return Dataset::toText(db().scalar(sql, params));
    }
};

// Replaces a field's text as the operator would: select all, then type.
inline void typeInto(QWidget *field, const QString &text)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(field);
    if (!edit)
        if (auto *box = qobject_cast<QComboBox *>(field))
            edit = box->lineEdit();
    if (!edit) {
        ADD_FAILURE() << "not a text field";
        return;
    }
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key events carrying the text, as an input method delivers Chinese: a
    // character each, both halves of one outside the Basic Multilingual Plane.
    for (const char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
        QApplication::sendEvent(edit, &press);
    }
}

// Tab from wherever the focus stands until it reaches the target; false
// when Tab never gets there.
inline bool tabTo(QWidget *target)
{
    for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                        Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

inline void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
