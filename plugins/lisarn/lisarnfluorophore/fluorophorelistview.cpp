#include "fluorophorelistview.h"

#include "fluorophorelistviewstyle.h"

FluorophoreListView::FluorophoreListView(QWidget* parent)
    : QTableView(parent)
    , viewStyle(std::make_unique<FluorophoreListViewStyle>())
{
    setStyle(viewStyle.get());
}

FluorophoreListView::~FluorophoreListView()
{
    // The view must not outlive its style; detach before the style goes.
    setStyle(nullptr);
}
