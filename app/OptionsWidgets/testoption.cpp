/*
 * The sample option page registers the program's resources when it is constructed. Its icon comes
 * from those resources, and each request for its page returns a new label.
 */
#include "testoption.h"

#include "applicationresources.h"

#include <QLabel>

TestOption::TestOption(QObject* parent)
    : OptionWidgetInterface(parent)
{
    initApplicationResources();
}

QPixmap TestOption::optionIcon()
{
    const QPixmap icon(QStringLiteral(":/OptionWidgets/Images/TestOption_32.png"));
    Q_ASSERT_X(!icon.isNull(), "optionIcon", "Resource not found");
    return icon;
}

QWidget* TestOption::optionWidget()
{
    // The label has no parent, as the interface requires, so the caller owns it.
    return new QLabel(tr("Hello world - Option Widget"));
}
