/*
 * Builds the log viewer's form in code and points its text view at the application log's shared
 * document, so every viewer shows the same lines. The three buttons hand their work to the log
 * singleton and pass the viewer along. Whether the view follows new lines is worked out again from
 * the scroll bar at every scroll. That flag is then checked on text change, resize and show, so
 * new lines pull the view down only while it already sits at the bottom.
 */
#include "applicationlog.h"

#include "applog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

// The icons live in the program's static library; register them before the first use. Outside
// the anonymous namespace: the macro declares the resource's global initialiser.
static void initLogResources()
{
    // A function-local static: the lambda runs only on the first call, and its initialisation is
    // thread-safe in C++11, so the resource is registered once.
    static const bool done = [] {
        Q_INIT_RESOURCE(applicationlog);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Builds one tool button with a 16 by 16 icon taken from the given resource path, owned by parent
// so that it is deleted with it.
QToolButton* makeToolButton(QWidget* parent, const char* objectName, const QString& icon, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setText(QStringLiteral("..."));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

ApplicationLog::ApplicationLog(QWidget* parent)
    : QWidget(parent)
{
    setupForm();

    // Uses the log singleton's document: lines appended there show up here, and clearing it
    // empties every viewer.
    plainTextEdit->setDocument(_AppLog::GetInstance()->getLogDocument());
    plainTextEdit->setReadOnly(true);
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Starts in follow mode, so a fresh viewer jumps to the newest line when it is first shown.
    autoScrollEnabled = true;

    connect(toolButtonClear, SIGNAL(clicked()), this, SLOT(onToolButtonClear_clicked()));
    connect(toolButtonSave, SIGNAL(clicked()), this, SLOT(onToolButtonSave_clicked()));
    connect(toolButtonPrint, SIGNAL(clicked()), this, SLOT(onToolButtonPrint_clicked()));
    // Any scroll, whether by the user or by scrollToBottom, re-evaluates whether the view follows
    // new lines.
    connect(plainTextEdit->verticalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(onVScrollChanged(int)));
    connect(plainTextEdit, SIGNAL(textChanged()), this, SLOT(onTextChanged()));
}

void ApplicationLog::setupForm()
{
    // Must run before the buttons below load their icons from the library's resources.
    initLogResources();
    setObjectName(QStringLiteral("ApplicationLog"));
    resize(400, 300);
    setWindowTitle(tr("Form"));

    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(2, 2, 2, 2);
    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    toolButtonClear = makeToolButton(this, "toolButtonClear", QStringLiteral(":/GenericWidgets/Images/Delete_16.png"),
                                     tr("Clear all log data"));
    toolButtonSave = makeToolButton(this, "toolButtonSave", QStringLiteral(":/GenericWidgets/Images/Save_16.png"),
                                    tr("Save log data"));
    toolButtonPrint = makeToolButton(this, "toolButtonPrint", QStringLiteral(":/GenericWidgets/Images/Printer_16.png"),
                                     tr("Print log data"));
    horizontalLayout->addWidget(toolButtonClear);
    horizontalLayout->addWidget(toolButtonSave);
    horizontalLayout->addWidget(toolButtonPrint);
    // The expanding spacer pushes the three buttons to the left end of the row.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    plainTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    plainTextEdit->setUndoRedoEnabled(false);
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    plainTextEdit->setReadOnly(true);
    verticalLayout->addWidget(plainTextEdit);

    gridLayout->addLayout(verticalLayout, 0, 0);
}

void ApplicationLog::onToolButtonClear_clicked()
{
    _AppLog::GetInstance()->ClearLogLines(this);
}

void ApplicationLog::onToolButtonPrint_clicked()
{
    _AppLog::GetInstance()->PrintLogLines(this);
}

void ApplicationLog::onToolButtonSave_clicked()
{
    _AppLog::GetInstance()->SaveLogLines(this);
}

void ApplicationLog::onVScrollChanged(int value)
{
    Q_UNUSED(value);
    const QScrollBar* bar = plainTextEdit->verticalScrollBar();
    // The view follows only when the bar sits exactly at its maximum. With a maximum of 120, a
    // value of 120 keeps following; a value of 119 stops it until the user scrolls back to the
    // bottom.
    autoScrollEnabled = bar->value() == bar->maximum();
}

void ApplicationLog::onTextChanged()
{
    // Appended lines raise the maximum without moving the value, so the flag stays true and this
    // scroll brings the newest line into view.
    if (autoScrollEnabled)
        scrollToBottom();
}

QSize ApplicationLog::sizeHint() const
{
    return QSize(480, 300);
}

void ApplicationLog::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    // A resize changes the scroll range, so the last line is kept in sight while following.
    if (autoScrollEnabled)
        scrollToBottom();
}

void ApplicationLog::showEvent(QShowEvent* event)
{
    Q_UNUSED(event);
    if (autoScrollEnabled)
        scrollToBottom();
}

void ApplicationLog::scrollToBottom()
{
    QScrollBar* bar = plainTextEdit->verticalScrollBar();
    // When the value moves, valueChanged fires and onVScrollChanged finds the value equal to the
    // maximum, so following stays on.
    bar->setValue(bar->maximum());
}
