/*
 * Parses and computes an arithmetic formula in a single pass, with no syntax tree: the grammar
 * rules are methods that read on from a shared position and return their value as a double. check
 * and evaluate run the same parser, but check hands it no line values, so columns count as zero
 * and a zero divisor is let through. A mistake leaves as an Error exception from whatever depth it
 * is met. formulaFor stands apart: it fetches the stored text and does not parse it.
 */
#include "PointsFormula.h"

#include <cmath>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace PointsFormula {

namespace {

// Recursive descent over the grammar
//   expr   := term (("+" | "-") term)*
//   term   := factor (("*" | "/") factor)*
//   factor := "-" factor | "+" factor | number | column | function "(" args ")" | "(" expr ")"
// Without line values it only checks the text.
class Parser
{
public:
    Parser(const QString &text, const LineValues *line) : m_text(text), m_line(line) {}

    // Only the leading blanks are skipped here, as tokens skip the blanks behind them. Text left
    // over after a complete expression is an error: "2 3" yields 2 and then fails at "3".
    double run()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("公式为空"));
        const double value = expression();
        if (!atEnd())
            fail(QStringLiteral("公式在“%1”处无法识别").arg(m_text.mid(m_pos)));
        return value;
    }

private:
    [[noreturn]] static void fail(const QString &message) { throw Error(message.toStdString()); }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end of the text lets callers compare without testing for the end
    // first.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Without a match the position stays put, so callers can try one sign after another.
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        skipBlanks();
        return true;
    }

    // The loop makes equal signs group from the left: "10 - 4 - 3" is (10 - 4) - 3 = 3.
    double expression()
    {
        double value = term();
        for (;;) {
            if (take(QLatin1Char('+')))
                value += term();
            else if (take(QLatin1Char('-')))
                value -= term();
            else
                return value;
        }
    }

    double term()
    {
        double value = factor();
        for (;;) {
            if (take(QLatin1Char('*'))) {
                value *= factor();
            } else if (take(QLatin1Char('/'))) {
                const double divisor = factor();
                // While checking, columns are zero, so "1 / width" must not fail here. The
                // infinite or undefined quotient does no harm, because check discards the result.
                if (m_line && divisor == 0)
                    fail(QStringLiteral("公式除以零"));
                value /= divisor;
            } else {
                return value;
            }
        }
    }

    double factor()
    {
        // A sign binds tighter than "*" and "/" and may follow them or another sign: "2 * -3" is
        // -6 and "--2" is 2.
        if (take(QLatin1Char('-')))
            return -factor();
        if (take(QLatin1Char('+')))
            return factor();
        if (take(QLatin1Char('('))) {
            const double value = expression();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("公式缺少右括号"));
            return value;
        }
        const QChar c = peek();
        // isDigit also accepts digits of other scripts. number() reads only ASCII ones, so such a
        // digit leaves it an empty text, which it reports as invalid.
        if (c.isDigit() || c == QLatin1Char('.'))
            return number();
        if (isNameStart(c))
            return name();
        if (atEnd())
            fail(QStringLiteral("公式不完整"));
        fail(QStringLiteral("公式在“%1”处无法识别").arg(m_text.mid(m_pos)));
    }

    // There is no exponent form: of "1e3" this reads 1, and run() then rejects the remaining "e3".
    double number()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text[m_pos].isDigit() && m_text[m_pos].unicode() < 128)
            ++m_pos;
        if (peek() == QLatin1Char('.')) {
            ++m_pos;
            while (!atEnd() && m_text[m_pos].isDigit() && m_text[m_pos].unicode() < 128)
                ++m_pos;
        }
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("公式中的数字“%1”无效").arg(m_text.mid(start, m_pos - start)));
        skipBlanks();
        return value;
    }

    static bool isNameStart(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || c == QLatin1Char('_');
    }
    static bool isNamePart(QChar c) { return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); }

    double name()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isNamePart(m_text[m_pos]))
            ++m_pos;
        const QString word = m_text.mid(start, m_pos - start).toLower();
        skipBlanks();
        // The bracket alone decides between function and column. The second argument is the name
        // as typed, bracket included, for the error message; the lower-case word is for comparing.
        if (take(QLatin1Char('(')))
            return function(word, m_text.mid(start, m_pos - start).trimmed());
        return column(word);
    }

    double column(const QString &word)
    {
        // Stands in when there is no line, so that check still rejects unknown names.
        const LineValues none;
        const LineValues &l = m_line ? *m_line : none;
        if (word == QLatin1String("out_s_num"))
            return l.out_s_num;
        if (word == QLatin1String("length"))
            return l.Length;
        if (word == QLatin1String("width"))
            return l.Width;
        if (word == QLatin1String("out_s_price"))
            return l.out_s_price.toDouble();
        if (word == QLatin1String("out_s_amount"))
            return l.out_s_amount.toDouble();
        if (word == QLatin1String("out_s_discount"))
            return l.out_s_discount.toDouble();
        fail(QStringLiteral("公式中不认识的名称“%1”").arg(word));
    }

    // The opening bracket is already taken. The argument is parsed before the name is judged, so a
    // mistake inside it is reported ahead of an unknown function. Only round takes a comma;
    // "abs(1, 2)" fails for want of the closing bracket.
    double function(const QString &word, const QString &shown)
    {
        const double x = expression();
        double decimals = 0;
        const bool rounding = word == QLatin1String("round");
        if (rounding && take(QLatin1Char(',')))
            decimals = expression();
        if (!take(QLatin1Char(')')))
            fail(QStringLiteral("公式缺少右括号"));
        // Both round down, not towards zero: -2.5 gives -3.
        if (word == QLatin1String("int") || word == QLatin1String("floor"))
            return std::floor(x);
        if (word == QLatin1String("ceiling"))
            return std::ceil(x);
        if (word == QLatin1String("abs"))
            return std::fabs(x);
        if (rounding)
            return roundHalfAway(x, decimals);
        fail(QStringLiteral("公式中不认识的函数“%1”").arg(shown));
    }

    // Half away from zero, as the shop expects of 2.5. The nudge keeps a
    // value such as 0.285, which a double holds as 0.28499..., from rounding down.
    static double roundHalfAway(double x, double decimals)
    {
        // A fraction in the number of decimals is dropped, so 1.9 counts as 1. Negative decimals
        // round left of the point: 123 with -1 gives 120.
        const double scale = std::pow(10.0, std::trunc(decimals));
        const double scaled = x * scale;
        // copysign moves the value away from zero on either side: -2.5 becomes -2.500000001 and
        // rounds to -3.
        return std::round(scaled + std::copysign(1e-9, scaled)) / scale;
    }

    QString m_text;
    // Null means check only. Not owned; the line must outlive the parser.
    const LineValues *m_line;
    qsizetype m_pos = 0;
};

}

// A formula that passes can still fail in evaluate, such as "1 / width" on a line whose width is
// 0.
void check(const QString &formula)
{
    Parser(formula, nullptr).run();
}

double evaluate(const QString &formula, const LineValues &line)
{
    const double value = Parser(formula, &line).run();
    // Catches what the test for a zero divisor does not, such as a product too large for a double
    // or round(1, 400), where the scale itself is infinite.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("公式结果无效").toStdString());
    return value;
}

std::optional<QString> formulaFor(Connection &db, const QString &goodsNo, const QString &cardType)
{
    if (cardType.isEmpty())
        return std::nullopt;
    const QVariant formula = db.scalar(
        db.dialect().firstRowOnly(
            QStringLiteral(" Select Formula From Formula Where GoodsNo = ? And CardType = ? order by ID")),
        {goodsNo, cardType});
    if (!formula.isValid() || formula.isNull())
        return std::nullopt;
    return Dataset::toText(formula);
}

}
