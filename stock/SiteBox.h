#pragma once

#include <QComboBox>

// A site box that takes any text and offers the sites receipts name, read
// again each time its list drops down: a site that a transfer opened since
// the window was made is offered without a restart.
class SiteBox : public QComboBox
{
public:
    explicit SiteBox(QWidget *parent = nullptr);

    // Reads the sites now; the typed text stays.
    void readSites();
    void showPopup() override;
};
