#include "ShopBench.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <cstdio>
#include <functional>

#include "BareEngine.h"
#include "app/WindowTable.h"
#include "core/MenuSchema.h"
#include "core/WindowDispatch.h"
#include "PickupEntry.h"
#include "core/DataModule.h"
#include "counter/OutStockFront.h"
#include "masterdata/LookupDialogs.h"
#include "masterdata/LookupList.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlConditions.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"


QList<Sample> ShopBench::memberBills(Connection &db, const QDateTime &from, int count, int lines)
{
    Dataset rows(&db);
    QString sql = QStringLiteral("select out_s_no, out_s_cust_no, out_s_time from out_stock o where out_s_time >= ? "
                                 "and out_s_type = ? and out_s_cust_no <> ? and [Delete] = 'Online'");
    QVariantList params{from, QStringLiteral("正常"), QStringLiteral("999999999")};
    if (lines > 0) {
        sql += QStringLiteral(" and (select count(*) from out_stock_item i where i.out_s_no = o.out_s_no) = ?");
        params << lines;
    }
    rows.open(sql, params);
    QList<Sample> all;
    for (rows.first(); !rows.eof(); rows.next())
        all << Sample{rows.asString(QStringLiteral("out_s_no")), rows.asString(QStringLiteral("out_s_cust_no")),
                      rows.asDateTime(QStringLiteral("out_s_time"))};
    if (all.size() < count)
        throw DbError(QStringLiteral("the shop has too few member bills in its last month to benchmark"));
    // Sorted here: ordered by the engine, the month was found by walking
    // every bill of the years in number order.
    std::sort(all.begin(), all.end(), [](const Sample &a, const Sample &b) { return a.no < b.no; });
    // Spread over the month, the same bills on every run of the benchmark.
    QList<Sample> out;
    for (int i = 0; i < count; ++i)
        out << all[qsizetype(i) * all.size() / count];
    return out;
}

// A report page's rows as its window reads them for the printed page.
void ShopBench::reportPage(const SqlQuery &q)
{
    Dataset rows(&DataModule1->db());
    DataModule1->OpenQuery(q.sql, &rows, q.params);
}

// The time of the customer's bill half-way back in his live history.
QDateTime ShopBench::halfWayBack(Connection &db, const QString &customer)
{
    const qint64 bills = db.scalar(QStringLiteral("select count(*) from out_stock where out_s_cust_no = ?"),
                                   {customer}).toLongLong();
    Dataset rows(&db);
    rows.open(QStringLiteral("select out_s_time from out_stock where out_s_cust_no = ? order by out_s_time desc"),
              {customer});
    rows.setRecNo(int(bills / 2));
    return rows.asDateTime(QStringLiteral("out_s_time"));
}

// A member's entry at the counter: his card typed into the direct
// pick-up window's customer box and the box left, as the clerk does:
// the customer found, his balance shown, his gift reminder (answered).
OperationTimings ShopBench::memberEntry(const QString &name, const QString &card)
{
    PickupEntry entry(DataModule1->db());
    TOutStockFront_FM &w = entry.window;
    w.show();
    OperationTimings t = measure(
        name, [&](int) { w.RzBitBtn7Click(); }, {},
        [&](int) {
            w.RzDBButtonEdit1->setText(card);
            w.RzDBButtonEdit1Exit();
        });
    w.hide();
    return t;
}

// Every window of the menu opened as the main window opens it: made,
// shown, and its start-up reads run (the events they post included),
// then closed and freed untimed. A window that fails to open is named
// on the error stream and left out.
QList<OperationTimings> ShopBench::windowOpenings()
{
    registerProgramWindows();
    WindowDispatch &dispatch = WindowDispatch::instance();
    QHash<QString, QString> captions;
    for (const MenuObject &o : shopMenuObjects())
        captions.insert(o.ObjNo, o.ObjCaption);
    // A box a window raises at its opening is answered as staff answer
    // an information; any other stops that window's timing.
    QString refused;
    struct Answering
    {
        QString &refused;
        Dialogs::Handler previous;
        explicit Answering(QString &r) : refused(r)
        {
            previous = Dialogs::setHandler([this](const Dialogs::Request &q) -> Dialogs::Answer {
                if (q.kind != Dialogs::Kind::Information && refused.isEmpty())
                    refused = q.text;
                return {};
            });
        }
        ~Answering() { Dialogs::setHandler(previous); }
    } answering(refused);
    QList<OperationTimings> out;
    for (const QString &key : dispatch.keys()) {
        const QString name = QStringLiteral("opening %1 (%2)").arg(captions.value(key), key);
        if (!wanted(name))
            continue;
        QPointer<QDialog> window;
        const auto close = [&] {
            if (window) {
                window->hide();
                delete window.data();
            }
            QApplication::processEvents();
        };
        try {
            refused.clear();
            window = dispatch.window(key, nullptr);
            if (!window)
                continue;   // an action, not a window
            close();
            OperationTimings t = measure(name, [&](int) { close(); }, {}, [&](int) {
                window = dispatch.window(key, nullptr);
                window->show();
                QApplication::processEvents();
            });
            close();
            if (!refused.isEmpty())
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(refused));
            out << t;
        } catch (const std::exception &e) {
            close();
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(errorText(e)));
        }
    }
    return out;
}

// A member of the samples who holds a single-number points card; empty
// in a shop of an older generator, which has none.
QString ShopBench::pointsCard(Connection &db, const QList<Sample> &samples)
{
    for (const Sample &s : samples) {
        const QString card = PickupEntry::cardOf(db, s.customer);
        if (!card.isEmpty())
            return card;
    }
    return {};
}

// The customer look-up's list as its dialog reads it, without the
// dialog's widgets: the first page at its first showing, and the first
// page of a name fragment or a code typed once the pause after typing ends:
// a sampled member's whole code, one row, and fragments of the codes of the
// members 100 to 399, whose first page shows the same 40 rows on every shop.
QList<OperationTimings> ShopBench::lookup(const QList<Sample> &samples)
{
    static const char *const codeFragments[] = {"M00001", "M00002", "M00003"};
    static const char *const fragments[] = {"明", "王", "芳", "李", "建国", "张", "丽", "陈"};
    const LookupRules rules = TCustomerSelectForm::listRules();
    QList<OperationTimings> out;
    out << measure(QStringLiteral("customer look-up, first page"), [&](int) {
        Dataset rows(&DataModule1->db());
        LookupList list(rules, &rows);
        list.open(false);
    });
    out << measure(QStringLiteral("customer look-up, name typed"), [&](int i) {
        Dataset rows(&DataModule1->db());
        LookupList list(rules, &rows);
        list.open(true, QString(), QString::fromUtf8(fragments[i % std::size(fragments)]));
    });
    out << measure(QStringLiteral("customer look-up, whole code typed"), [&](int i) {
        Dataset rows(&DataModule1->db());
        LookupList list(rules, &rows);
        list.open(true, samples[i % samples.size()].customer, QString());
    });
    out << measure(QStringLiteral("customer look-up, code fragment typed"), [&](int i) {
        Dataset rows(&DataModule1->db());
        LookupList list(rules, &rows);
        list.open(true, QString::fromUtf8(codeFragments[i % std::size(codeFragments)]), QString());
    });
    return out;
}

