#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A date typed as "yyyy-MM-dd" or picked from a calendar. Unlike a date
// picker it may be left empty, and it keeps what was typed until it is read.
class DateField : public QWidget
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    bool isEmpty() const;
    // The date typed; a null date when the field is empty. Throws DbError
    // naming the text when it is no date.
    QDate date() const;
    // A null date empties the field.
    void setDate(const QDate &date);
    void clear() { setDate(QDate()); }

private:
    void pick();

    QLineEdit *m_edit;
    QToolButton *m_button;
};
