#pragma once

#include "platform/ui/ListWindow.h"

// A list window of the shop: it reads through the data module's connection
// and exports through the data module's grid export.
class ListForm : public ListWindow
{
    Q_OBJECT
public:
    void exportList() override;

protected:
    ListForm(bool withDetail, QWidget *parent);
};
