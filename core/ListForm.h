#pragma once

#include "platform/ui/ListWindow.h"

// A list window of the shop: it reads through the data module's connection,
// exports through the data module's grid export and previews the list on
// sheets titled with the window's caption.
class ListForm : public ListWindow
{
    Q_OBJECT
public:
    void exportList() override;
    void previewList() override;

protected:
    ListForm(bool withDetail, QWidget *parent);
};
