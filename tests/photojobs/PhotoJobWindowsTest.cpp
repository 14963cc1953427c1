/*
 * Opens eight photo windows in turn, has each one checked under its expected title, and closes it
 * with Escape. The windows share the base TBillFrame, so a single loop serves them all.
 */
#include <functional>

#include "photojobs/Bad.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "photojobs/WorkShop.h"
#include "tests/photojobs/PrepaidFixture.h"

namespace {

// Adds nothing to its base; a type of its own gives these tests a separate suite name.
class PhotoJobWindowsTest : public PrepaidTest
{
};

}

// The photo windows on the bill frame cover the work area whole at the
// shop's smallest screens.
TEST_P(PhotoJobWindowsTest, PhotoBillWindowsOpenBorderlessOverTheWorkArea)
{
    // Holds factories, not windows, so each window is built inside the loop and destroyed before
    // the next one is made.
    const QList<QPair<const char *, std::function<std::unique_ptr<TBillFrame>()>>> windows{
        {"冲片业务", [] { return std::make_unique<TCPYWForm>(); }},
        {"冲片取件", [] { return std::make_unique<TCPQJForm>(); }},
        {"预收业务", [] { return std::make_unique<TOutStockFrontPrepaid_FM>(); }},
        {"预收取件", [] { return std::make_unique<TOutStockFrontCheck_FM>(); }},
        {"待取整理", [] { return std::make_unique<TGetHandleForm>(); }},
        {"整理取件", [] { return std::make_unique<THandleCheckForm>(); }},
        {"废片登记", [] { return std::make_unique<TBadForm>(); }},
        {"车间出量", [] { return std::make_unique<TWorkShopForm>(); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBillFrame> w = make();
        seenWhole(*w, QString::fromUtf8(name));
        key(Qt::Key_Escape);
    }
}

QUOM_INSTANTIATE_ENGINES(PhotoJobWindowsTest);
