// The control panel on its own: the form's widgets, status texts and the detector list.
#include "semControl.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

namespace {

// Collects the items in order so whole lists can be compared at once.
QStringList itemTexts(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

TEST(Panel, FormHoldsTheControlsWithTheirTextsAndLimits)
{
    // A panel built alone, with no plug-in around it, shows the form's own defaults.
    semControl panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("semControlWidget"));
    EXPECT_EQ(panel.size(), QSize(246, 933));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(panel.stackedWidget->currentIndex(), 0);
    EXPECT_EQ(panel.stackedWidget->count(), 2);
    EXPECT_EQ(panel.stackedWidget->widget(0), panel.page);
    EXPECT_EQ(panel.stackedWidget->widget(1), panel.page_2);
    EXPECT_EQ(panel.label->text(), QStringLiteral("TESCAN - SEM"));
    EXPECT_EQ(panel.host->text(), QStringLiteral("localhost"));
    EXPECT_EQ(panel.port->maximum(), 64538);
    EXPECT_EQ(panel.port->value(), 8300);
    EXPECT_TRUE(panel.infoText->text().isEmpty());
    EXPECT_TRUE(panel.infoText->wordWrap());
    // The start value before any status is set.
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("not connected"));
    EXPECT_EQ(itemTexts(panel.dwellTime), (QStringList{"100ns", "300ns", "500ns", "1000ns", "2000ns", "5000ns",
                                                      "10000ns", "20000ns", "50000ns", "100000ns"}));
    EXPECT_EQ(itemTexts(panel.imageSize), (QStringList{"512x512", "768x768", "1024x1024", "1536x1536", "2048x2048",
                                                      "3072x3071", "4096x4096", "8192x8192"}));
    // The detector list starts empty; only detectorInfo fills it.
    EXPECT_EQ(panel.detector->count(), 0);
    EXPECT_EQ(panel.waferalign->alignment(), Qt::AlignCenter);
    EXPECT_EQ(panel.label_5->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(panel.gridLayout_2->columnStretch(1), 3);
    EXPECT_EQ(panel.gridLayout_2->columnMinimumWidth(1), 3);

    // Each button with the label it must show; the object name printed on failure tells which one
    // differs.
    const struct
    {
        QAbstractButton *button;
        const char *text;
    } buttons[] = {
        {panel.connectButton, "connect"},       {panel.displayNone, "none"},
        {panel.displayBox, "rectangle box"},    {panel.displayCross, "cross"},
        {panel.displayLive, "live image"},      {panel.freezeButton, "clone live image"},
        {panel.align1, "start alignment"},      {panel.align2, "start alignment"},
        {panel.align3, "start alignment"},      {panel.alignClear, "clear alignment"},
        {panel.stageToView, "move stage to view"}, {panel.viewToStage, "view stage position"},
        {panel.disconnectButton, "disconnect"},
    };
    for (const auto &b : buttons)
        EXPECT_EQ(b.button->text(), QLatin1String(b.text)) << qPrintable(b.button->objectName());

    // Grid positions of the scan controls and the alignment rows.
    const auto position = [](QGridLayout *grid, QWidget *w) {
        // The helper returns (column, row), so QPoint(2, 0) below means column 2, row 0.
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rs, &cs);
        return QPoint(column, row);
    };
    EXPECT_EQ(position(panel.gridLayout, panel.detector), QPoint(2, 0));
    EXPECT_EQ(position(panel.gridLayout, panel.dwellTime), QPoint(2, 3));
    EXPECT_EQ(position(panel.gridLayout, panel.imageSize), QPoint(2, 4));
    EXPECT_EQ(position(panel.gridLayout_2, panel.align1), QPoint(1, 0));
    EXPECT_EQ(position(panel.gridLayout_2, panel.align3status), QPoint(2, 2));
    EXPECT_EQ(position(panel.gridLayout_2, panel.alignClear), QPoint(1, 3));
}

TEST(Panel, CastsByName)
{
    semControl panel;
    EXPECT_EQ(panel.qt_metacast("semControl"), static_cast<void *>(&panel));
    // The base-class cast is compared with the address of that base part, which need not equal the
    // panel's own address.
    EXPECT_EQ(panel.qt_metacast("Ui::semControlWidget"), static_cast<void *>(static_cast<Ui::semControlWidget *>(&panel)));
    EXPECT_EQ(panel.qt_metacast("QWidget"), static_cast<void *>(static_cast<QWidget *>(&panel)));
    // A null name and an unrelated class name both give null.
    EXPECT_EQ(panel.qt_metacast(nullptr), nullptr);
    EXPECT_EQ(panel.qt_metacast("backgroundSEM"), nullptr);
}

// Each status text picks the page and the label shown. The table shows that "connected" and
// "scanning..." bring page 1, connecting, disconnect and failure texts bring page 0, even the bare
// "disconnec", and "info:" texts change neither page nor label, so "scanning..." stays after one.
TEST(Panel, StatusTextsChooseThePageAndTheLabel)
{
    semControl panel;
    const struct
    {
        const char *text;
        int page;
        const char *label;
    } steps[] = {
        {"connecting...", 0, "connecting..."},
        {"connected", 1, "connected"},
        {"scanning...", 1, "scanning..."},
        {"info: Version: SEM 1.0", 1, "scanning..."},
        {"disconnected...", 0, "disconnected..."},
        {"connection failed: refused", 0, "connection failed: refused"},
        {"connected", 1, "connected"},
        {"disconnec", 0, "disconnec"},
    };
    for (const auto &s : steps) {
        panel.setStatus(QString::fromLatin1(s.text));
        EXPECT_EQ(panel.stackedWidget->currentIndex(), s.page) << s.text;
        EXPECT_EQ(panel.statusDisplay->text(), QLatin1String(s.label)) << s.text;
    }
}

TEST(Panel, InfoLinesCollectUnderTheDevelopmentNote)
{
    semControl panel;
    // The note heads the info label, with received info lines below it.
    const QString note = semControl::developmentNote();
    // Eight line breaks: the note ends in one, so the first info line follows after a single added
    // break.
    EXPECT_EQ(note.count(u'\n'), 8);
    EXPECT_TRUE(note.startsWith(QStringLiteral("Under Development\n\nPlease mail a screen copy\nof this dialog to\n")));
    EXPECT_TRUE(note.endsWith(QStringLiteral("\nto support its development\n\nThanks you!\n")));
    panel.setStatus(QStringLiteral("info: Version: SEM simulator 1.0"));
    // The first six characters of an info status are dropped whether or not a space follows, so
    // "info:SW-Version: 2" becomes "W-Version: 2".
    EXPECT_EQ(panel.infoText->text(), note + QStringLiteral("\nVersion: SEM simulator 1.0"));
    panel.setStatus(QStringLiteral("info:SW-Version: 2"));
    EXPECT_EQ(panel.infoText->text(), note + QStringLiteral("\nVersion: SEM simulator 1.0\nW-Version: 2"));
    // Info lines never reach the status label.
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("not connected"));

    // A server's flood of long answers: the newest sixteen lines stay, each cut to 200 characters.
    for (int i = 0; i < 100; ++i)
        panel.setStatus(QStringLiteral("info: %1 ").arg(i) + QString(1000000, QLatin1Char('x')));
    const QStringList lines = panel.infoText->text().mid(note.size() + 1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("84 xxx")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("99 xxx")));
    // "99 " followed by x's, cut to 200 characters.
    EXPECT_EQ(lines.last().size(), 200);
}

TEST(Panel, DetectorListIsFilledFromTheServersLinesAndSelectsTheCurrentDetector)
{
    semControl panel;
    // Counts every change of the selected text, including those made while the list is filled.
    QSignalSpy chosen(panel.detector, &QComboBox::currentTextChanged);
    // Name and index lines are joined as "index - name"; the second argument names the detector to
    // select.
    panel.detectorInfo(QStringLiteral("Detector.0.name=SE\nDetector.0.index=0\nDetector.1.name=BSE\nDetector.1.index=1"), 1);
    EXPECT_EQ(itemTexts(panel.detector), (QStringList{"0 - SE", "1 - BSE"}));
    EXPECT_EQ(panel.detector->currentIndex(), 1);
    // The microscope hears of the selection once, and only of the current detector: not of item 0 first.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("1 - BSE"));
}

TEST(Panel, EveryDetectorAnswerReplacesTheList)
{
    semControl panel;
    const QString text = QStringLiteral("D.0.name=SE\nD.0.index=0\nD.1.name=BSE\nD.1.index=1\nD.2.name=InBeam\nD.2.index=2");
    // The same answer three times still yields three items, and the last call's detector 0 is
    // selected.
    panel.detectorInfo(text, 2);
    panel.detectorInfo(text, 2);
    panel.detectorInfo(text, 0);
    EXPECT_EQ(itemTexts(panel.detector), (QStringList{"0 - SE", "1 - BSE", "2 - InBeam"}));
    EXPECT_EQ(panel.detector->currentIndex(), 0);
}

TEST(Panel, DetectorLinesThatAreNotKeyValuePairsAreSkipped)
{
    semControl panel;
    QSignalSpy chosen(panel.detector, &QComboBox::currentTextChanged);
    // The expected items show what this input yields: "garbage", "a=b=c" and the empty line add
    // nothing, ".name=E-T" gives the name, and "x=7", "x=8" and "=" each add an item under it, the
    // last with an empty index.
    panel.detectorInfo(QStringLiteral("garbage\na=b=c\n\n.name=E-T\nx=7\nx=8\n=\n"), 5);
    // No line names detector 5: the first item is selected, and announced.
    EXPECT_EQ(itemTexts(panel.detector), (QStringList{"7 - E-T", "8 - E-T", " - E-T"}));
    EXPECT_EQ(panel.detector->currentIndex(), 0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("7 - E-T"));
    // An empty answer empties the list.
    panel.detectorInfo(QString(), 0);
    EXPECT_EQ(panel.detector->count(), 0);
}
