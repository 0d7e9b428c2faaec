/*
 * Builds the fixed-size start window and reports how the user leaves it. The constructor places
 * the labels and a disabled OK button at set coordinates in one frame, then starts the timer whose
 * tick enables the button. There are two ways out, each with its own signal: OK hides the window
 * and asks for start-up, while a close request tells the receiver that the user left before that.
 */
#include "app/frmcredits.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QFont headingFont()
{
    QFont font(QStringList{QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")}, -1, QFont::Bold);
    // Set apart from the constructor, which takes whole points only: 9.75 points are 13 pixels at
    // 96 dpi.
    font.setPointSizeF(9.75);
    return font;
}

QLabel *addLabel(QWidget *frame, const QString &text, QRect geometry, bool emphasised, bool navy = false)
{
    auto *label = new QLabel(text, frame);
    label->setGeometry(geometry);
    if (emphasised)
        label->setFont(headingFont());
    if (navy) {
        QPalette palette = label->palette();
        // Only the text colour is replaced; the other colours stay those the label already has.
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

frmCredits::frmCredits(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmCredits"));
    setWindowTitle(QStringLiteral("Welcome to MIRVO"));
    setGeometry(262, 126, 327, 325);
    // The children stand at fixed coordinates with no layout, so they would not follow a change of
    // size.
    setFixedSize(327, 325);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(16, 8, 297, 305);

    addLabel(frame, QStringLiteral("Programmed by"), {16, 24, 193, 17}, true);
    addLabel(frame, QStringLiteral("The MIRVO team"), {80, 48, 153, 17}, true, true);
    addLabel(frame, QStringLiteral("Issues and patches:"), {136, 72, 145, 17}, false);
    addLabel(frame, QStringLiteral("mirvo.example.org"), {136, 88, 153, 17}, false);

    auto *line = new QFrame(frame);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(24, 119, 265, 2);

    addLabel(frame, QStringLiteral("Technical information comes from"), {24, 136, 265, 17}, true);
    auto *sources = addLabel(frame, QStringLiteral("Public notes on the\nsavestate format"), {88, 160, 177, 33}, true, true);
    sources->setWordWrap(true);
    addLabel(frame, QStringLiteral("Work RAM: 0x2478"), {136, 200, 145, 17}, false);
    addLabel(frame, QStringLiteral("Layout: RAM 0x8000"), {136, 216, 145, 17}, false);

    m_command1 = new QPushButton(QStringLiteral("OK"), frame);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(16, 256, 105, 33);
    m_command1->setEnabled(false);
    connect(m_command1, &QPushButton::clicked, this, &frmCredits::Command1_Click);

    // Runs from the creation of the window and is never stopped; later ticks
    // change nothing.
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(TimerInterval);
    connect(m_timer1, &QTimer::timeout, this, &frmCredits::Timer1_Timer);
    m_timer1->start();
}

void frmCredits::Timer1_Timer()
{
    m_command1->setEnabled(true);
}

void frmCredits::Command1_Click()
{
    // Hidden, not closed: close() would run closeEvent and send closedBeforeStart too. Hiding
    // first also takes the window off the screen before the receivers of the signal run.
    hide();
    emit startUpRequested();
}

void frmCredits::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closedBeforeStart();
}
