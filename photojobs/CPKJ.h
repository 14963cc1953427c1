#pragma once

#include <QComboBox>
#include <QPushButton>
#include <optional>

#include "platform/db/Money.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/WindowBase.h"

class Connection;

// The quick film ticket's bill: a walk-in customer's rolls of one film type,
// paid in full, written as a whole film job.
namespace FilmTicket {
struct Goods
{
    QString code;
    Money price;   // per roll
};
// The goods of a film type: of the goods whose 规格 (good_special) is the type's
// text, the lowest code.
std::optional<Goods> goodsOf(Connection &db, const QString &filmType);
// Writes the "冲片" bill with its one line and books it, in one transaction;
// returns its number. Throws DbError with nothing written.
QString issue(Connection &db, const Goods &goods, int rolls, const QString &memo);
}

class TCPKJForm;
extern TCPKJForm *CPKJForm;

// "快捷冲片开单": one keystroke for the commonest counter case. Enter anywhere
// issues the ticket, prints it and closes; "普通开单" leads to the full film
// job window instead.
class TCPKJForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TCPKJForm(QWidget *parent = nullptr);

    RadioGroup *RadioGroup1;     // 胶片类型
    RadioGroup *RadioGroup2;     // 本单数量
    QComboBox *ComboBox1;        // memo
    QPushButton *RzBitBtn1;      // 打印(Enter)
    QPushButton *RzBitBtn2;      // 普通开单

    static const QStringList filmTypes;

public slots:
    void RzBitBtn1Click();
    void RzBitBtn2Click();

protected:
    bool windowKey(QKeyEvent *event) override;

private:
    void FormCreate();

    GlobalInstance<TCPKJForm> m_instance{CPKJForm, this};
};
