/*
 * Builds a header bar holding a bold title and a show/hide button, and keeps a shown flag that
 * starts true. A click on the button flips the flag. setShowState sets the flag from outside and
 * does nothing when it is unchanged. Both update the button's look and emit sigShowStateChanged.
 * Right clicks are passed on together with the header itself, so one owner can serve several
 * headers.
 */
#include "colheader.h"

#include "showhidebutton.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

ColHeader::ColHeader(QWidget* parent)
    : QWidget(parent)
{
    m_title = new QLabel(QStringLiteral("Modules"), this);
    m_title->setMargin(2);
    m_title->setStyleSheet(QStringLiteral("font: 87 14pt Arial Black; color: rgb(197, 198, 198);"));
    m_button = new ShowHideButton(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives the title all the spare width, which pushes the button to the right
    // end.
    layout->addWidget(m_title, 1);
    layout->addWidget(m_button);

    connect(m_button, &QPushButton::clicked, this, &ColHeader::showHideClicked);

    setAutoFillBackground(true);
    QPalette pal = palette();
    // The solid light grey only shows because autoFillBackground is on.
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(0xEC, 0xEC, 0xEC), Qt::SolidPattern));
    setPalette(pal);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &ColHeader::onCustomContextMenuRequested);
}

ColHeader::~ColHeader() = default;

void ColHeader::setText(QString text)
{
    m_title->setText(text);
}

QString ColHeader::text()
{
    return m_title->text();
}

void ColHeader::setTextStyleSheet(QString styleSheet)
{
    m_title->setStyleSheet(styleSheet);
}

QString ColHeader::textStyleSheet()
{
    return m_title->styleSheet();
}

void ColHeader::setShowState(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_button->setShowState(shown);
    emit sigShowStateChanged(shown);
}

void ColHeader::showHideClicked()
{
    // Unlike setShowState, a click always flips the flag and emits.
    m_shown = !m_shown;
    m_button->setShowState(m_shown);
    emit sigShowStateChanged(m_shown);
}

void ColHeader::onCustomContextMenuRequested(const QPoint& pos)
{
    emit sigCustomContextMenuRequested(this, pos);
}
