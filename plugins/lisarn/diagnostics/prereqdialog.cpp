/*
 * Builds a modal checklist of ticks that the user cannot click. Each tick is set only by an
 * external state report (setShutterStatus, setEmissionStatus, setInterlockStatus) or by the
 * collimator confirmation button. Every change runs checkComplete(), which accepts the dialog once
 * all ticks in m_ticks are set. Subclasses add rows through grid() and addTick(). done() marks the
 * dialog closed, so later reports change nothing and the dialog cannot accept after it has been
 * cancelled.
 */
#include "prereqdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>

PreReqDialog::PreReqDialog(QWidget* parent, bool wantEmissionOn, const QString& title, const QString& info,
                           Qt::Alignment infoAlignment, const QString& procedure, const QString& emissionPrompt,
                           const QString& emissionButton)
    : QDialog(parent)
    , m_wantEmissionOn(wantEmissionOn)
{
    // Removes the title-bar help button, leaving only the normal window buttons.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    setWindowTitle(title);

    auto* header = new QLabel(QStringLiteral("** Attention **"), this);
    header->setProperty("type", QStringLiteral("label-header"));
    header->setAlignment(Qt::AlignHCenter);
    auto* infoLabel = newLabel(info, this);
    // An empty alignment keeps the label's default alignment.
    if (infoAlignment)
        infoLabel->setAlignment(infoAlignment);

    m_collimatorCheck = newTick(this);
    m_shutterCheck = newTick(this);
    m_emissionCheck = newTick(this);
    // These three ticks always count towards completion; a subclass's extra ticks join the list
    // through addTick().
    m_ticks = { m_collimatorCheck, m_shutterCheck, m_emissionCheck };
    m_confirmButton = newButton(QStringLiteral("Please confirm"), this);
    m_shutterButton = newButton(QStringLiteral("Open shutter"), this);
    m_emissionButton = newButton(emissionButton, this);
    m_interlockLabel = newLabel(QStringLiteral("Interlock not OK"), this);
    m_interlockLabel->hide();

    m_grid = new QGridLayout;
    // Only column 3, the request buttons, takes the extra width. Column 0 holds just a 20-pixel
    // spacer that indents the prerequisite rows below the heading.
    m_grid->setColumnStretch(3, 5);
    m_grid->addWidget(newLabel(QStringLiteral("Prerequisites: (%1 will start when all fulfilled)").arg(procedure), this),
                      0, 0, 1, 4, Qt::AlignLeft);
    m_grid->addItem(new QSpacerItem(20, 1), 1, 0);
    m_grid->addWidget(newLabel(QStringLiteral("Colimator placed in the holder:"), this), 1, 1, Qt::AlignLeft);
    m_grid->addWidget(m_collimatorCheck, 1, 2);
    m_grid->addWidget(m_confirmButton, 1, 3, Qt::AlignLeft);
    m_grid->addWidget(newLabel(QStringLiteral("Shutter is open:"), this), 2, 1, Qt::AlignLeft);
    m_grid->addWidget(m_shutterCheck, 2, 2);
    m_grid->addWidget(m_shutterButton, 2, 3, Qt::AlignLeft);
    m_grid->addWidget(newLabel(emissionPrompt, this), 3, 1, Qt::AlignLeft);
    m_grid->addWidget(m_emissionCheck, 3, 2);
    auto* emissionRow = new QHBoxLayout;
    emissionRow->setContentsMargins(0, 0, 0, 0);
    emissionRow->addWidget(m_interlockLabel);
    emissionRow->addWidget(m_emissionButton);
    // The interlock note and the emission button share one cell; updateEmission() shows at most
    // one of them at a time.
    m_grid->addLayout(emissionRow, 3, 3, Qt::AlignLeft);

    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setProperty("type", QStringLiteral("rounded-grey"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cancel);

    // Header and information text take stretch 4 each and the button row takes 2, so they share
    // any extra height in that ratio; the stretch of 1 keeps the grid pushed up.
    auto* column = new QVBoxLayout(this);
    column->addWidget(header, 4);
    column->addWidget(infoLabel, 4);
    column->addLayout(m_grid);
    column->addStretch(1);
    column->addLayout(buttonRow, 2);

    connect(m_confirmButton, &QPushButton::clicked, this, &PreReqDialog::priConfirmColimatorClicked);
    connect(m_shutterButton, &QPushButton::clicked, this, &PreReqDialog::priShutterOpenClicked);
}

QCheckBox* PreReqDialog::newTick(QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setProperty("type", QStringLiteral("prerequisite"));
    box->setEnabled(false);
    return box;
}

QLabel* PreReqDialog::newLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("type", QStringLiteral("label"));
    return label;
}

QPushButton* PreReqDialog::newButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("type", QStringLiteral("rounded-red"));
    return button;
}

// Every way out (accept, reject, Cancel, closing the window) passes through done(), so m_closed is
// set before the dialog finishes and no later report can accept it again.
void PreReqDialog::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}

void PreReqDialog::checkComplete()
{
    // Without this guard, a status report arriving after Cancel could still accept the dialog.
    if (m_closed)
        return;
    // One unset tick, including any tick added by a subclass, is enough to keep the dialog open.
    for (const QCheckBox* box : qAsConst(m_ticks)) {
        if (!box->isChecked())
            return;
    }
    accept();
}

void PreReqDialog::setShutterStatus(bool shutterOpen)
{
    if (m_closed)
        return;
    m_shutterOpen = shutterOpen;
    m_shutterCheck->setChecked(shutterOpen);
    // The tick follows the report both ways: a shutter reported closed again clears the tick and
    // shows the request button.
    m_shutterButton->setVisible(!shutterOpen);
    checkComplete();
}

void PreReqDialog::setEmissionStatus(bool emissionOn)
{
    if (m_closed)
        return;
    m_emissionOn = emissionOn;
    updateEmission();
    checkComplete();
}

void PreReqDialog::setInterlockStatus(bool interlockOK)
{
    if (m_closed)
        return;
    m_interlockOK = interlockOK;
    updateEmission();
    checkComplete();
}

void PreReqDialog::updateEmission()
{
    // Example with the emission wanted on: emission off and the interlock OK leave the tick clear
    // and show the button. The interlock not OK leaves the tick clear, hides the button and shows
    // the note. Emission on and the interlock OK set the tick.
    const bool fulfilled = m_emissionOn == m_wantEmissionOn;
    m_emissionCheck->setChecked(fulfilled && m_interlockOK);
    m_emissionButton->setVisible(!fulfilled && m_interlockOK);
    m_interlockLabel->setVisible(!m_interlockOK);
}

void PreReqDialog::priConfirmColimatorClicked(bool checked)
{
    Q_UNUSED(checked)
    m_collimatorCheck->setChecked(true);
    m_confirmButton->hide();
    checkComplete();
}

void PreReqDialog::priShutterOpenClicked()
{
    // Only asks for the shutter to open; the tick waits for the matching setShutterStatus(true).
    emit reqShutterState(true);
}
