/*
 * Describes the supplier window to the master data pattern and builds its entry page.
 * supplierRules() hands the base class the table, statements, query columns and messages; the
 * constructor then creates eight edits bound to the entry record and lays them out. When a record
 * is entered and saved, the base reaches back through the overrides for starting values, required
 * fields and the opening balance.
 */
#include "SupplyMaster.h"

TSupplyMaster_FM *SupplyMaster_FM = nullptr;

namespace {
MasterRules supplierRules()
{
    // Designated initializers must follow the member order of MasterRules. A member left out keeps
    // its default: keyGenerated stays false, so the operator types supp_no.
    return MasterRules{
        .caption = QStringLiteral("供货商资料"),
        .table = QStringLiteral("supply_master"),
        .keyField = QStringLiteral("supp_no"),
        .entrySelect = QStringLiteral(
            "select supp_no,supp_name,supp_linker,supp_address,supp_phone,supp_fax,supp_mobile,supp_firm_no,supp_bank,"
            "supp_bank_no, supp_accounts_st , supp_accounts           from supply_master              where 1 = 0"),
        .recordSelect = QStringLiteral(
            " select supp_no,supp_name,supp_linker,supp_address,supp_phone,supp_fax,supp_mobile,supp_firm_no,supp_bank,"
            "supp_bank_no,supp_accounts_st,supp_accounts            from  supply_master where supp_no = ?"),
        .queryBase = QStringLiteral(
            " select supp_no,supp_name,supp_linker,supp_address,supp_phone,supp_fax,supp_mobile,supp_firm_no,supp_bank,"
            "supp_bank_no, supp_accounts_st , (supp_accounts_st  + supp_accounts ) as supp_accounts_real            from "
            "supply_master where 1 = 1 "),
        .queryColumns = {QStringLiteral("supp_no"), QStringLiteral("supp_linker"), QStringLiteral("supp_name"),
                          QStringLiteral("supp_address")},
        .queryLabels = {QStringLiteral("供货商编码"), QStringLiteral("联系人"), QStringLiteral("供货商名字"),
                         QStringLiteral("地址")},
        .queryGrid = {{"supp_no", "供货商编号", 90},      {"supp_name", "名称", 100},
                       {"supp_linker", "联系人", 70},        {"supp_address", "联系地址", 180},
                       {"supp_phone", "联系电话", 100},      {"supp_fax", "传真", 100},
                       {"supp_mobile", "移动电话", 100},     {"supp_firm_no", "工商注册号", 0},
                       {"supp_bank", "开户银行", 0},         {"supp_bank_no", "银行帐号", 0},
                       {"supp_accounts_st", "期初余额", 0},  {"supp_accounts_real", "帐面余额", 0}},
        .existsMessage = QStringLiteral("该供货商基本信息已存在！"),
        .successMessage = QStringLiteral("该供货商基本信息保存成功！"),
        .failureMessage = QStringLiteral("该供货商基本信息保存失败，请稍后再试。"),
        .startsWithNew = true,
        .hasExport = false,
    };
}
}

// The base is built first, so ADOQuery1 and the entry layout exist before boundEdit() and
// addField() use them.
TSupplyMaster_FM::TSupplyMaster_FM(QWidget *parent) : MasterWindow(supplierRules(), parent)
{
    DBEdit1 = boundEdit(QStringLiteral("supp_no"));
    DBEdit2 = boundEdit(QStringLiteral("supp_name"));
    DBEdit3 = boundEdit(QStringLiteral("supp_linker"));
    DBEdit4 = boundEdit(QStringLiteral("supp_firm_no"));
    DBEdit5 = boundEdit(QStringLiteral("supp_address"));
    DBEdit6 = boundEdit(QStringLiteral("supp_phone"));
    DBEdit7 = boundEdit(QStringLiteral("supp_fax"));
    DBEdit8 = boundEdit(QStringLiteral("supp_mobile"));
    // The order of these calls is the tab order. Two pairs share a row, except the address, which
    // is wide and takes a row alone.
    addField(QStringLiteral("供货商编码"), DBEdit1);
    addField(QStringLiteral("供货商名字"), DBEdit2);
    addField(QStringLiteral("联系人"), DBEdit3);
    addField(QStringLiteral("工商注册号"), DBEdit4);
    addField(QStringLiteral("联系地址"), DBEdit5, true);
    addField(QStringLiteral("联系电话"), DBEdit6);
    addField(QStringLiteral("传真"), DBEdit7);
    addField(QStringLiteral("移动电话"), DBEdit8);
    checkKeyOnExit(DBEdit1);
    resize(760, 420);
}

// No edit is bound to either balance, so a new record gets them here. The query adds the two, and
// in SQL a null on either side would make the sum null.
void TSupplyMaster_FM::setDefaults()
{
    ADOQuery1->setValue(QStringLiteral("supp_accounts_st"), 0);
    ADOQuery1->setValue(QStringLiteral("supp_accounts"), 0);
}

// The firm number, fax and mobile phone are absent from the list and may stay empty.
QList<MasterWindow::Required> TSupplyMaster_FM::requiredFields() const
{
    return {{DBEdit1, QStringLiteral("供货商编码不能为空！")},
            {DBEdit2, QStringLiteral("供货商名字不能为空！")},
            {DBEdit3, QStringLiteral("联系人不能为空！")},
            {DBEdit5, QStringLiteral("联系地址不能为空！")},
            {DBEdit6, QStringLiteral("联系电话不能为空！")}};
}

void TSupplyMaster_FM::fillOptional()
{
    // Only a null is replaced: an opening balance of 500 stays 500.
    if (ADOQuery1->isNull(QStringLiteral("supp_accounts_st")))
        ADOQuery1->setValue(QStringLiteral("supp_accounts_st"), 0);
}
