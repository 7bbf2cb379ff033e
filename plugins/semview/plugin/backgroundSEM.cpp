// The semview plug-in object: activation, settings, image composition, and stage tracking with wafer
// alignment on top of the placement the host hands in.
#include "backgroundSEM.h"

#include "AlignmentFit.h"
#include "ComposedImage.h"
#include "Placement.h"
#include "SemSettings.h"
#include "semControl.h"
#include "tescan.h"

#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using semview::Placement;

namespace {

// The number of alignment pairs, which sizes the button and label arrays indexed by pair - 1.
constexpr int PairCount = 3;
const char *const EditIcon = ":/icons/editicon.png";
const char *const OkIcon = ":/icons/ok.png";

// Inclusive at both ends, and used for the step bands 11–13, 21–23 and 31–33.
bool inRange(int step, int first, int last)
{
    return step >= first && step <= last;
}

// Reads the host's seven values in the order of the array built in updatePlacement: x, y, scaleX,
// scaleY, shearX, shearY, rotation.
Placement loadPlacement(double *const values[7])
{
    Placement p;
    p.x = *values[0];
    p.y = *values[1];
    p.scaleX = *values[2];
    p.scaleY = *values[3];
    p.shearX = *values[4];
    p.shearY = *values[5];
    p.rotation = *values[6];
    return p;
}

// The host reads its placement while it handles our signals, so they wait until it is written back.
void storePlacement(const Placement &p, double *const values[7])
{
    *values[0] = p.x;
    *values[1] = p.y;
    *values[2] = p.scaleX;
    *values[3] = p.scaleY;
    *values[4] = p.shearX;
    *values[5] = p.shearY;
    *values[6] = p.rotation;
}

// A scale more than 10 % off the scan's own returns to it.
double snapped(double scale, double nominal)
{
    // With nominal 1.0, a scale of 1.05 is kept, while 0.85 and 1.15 both become 1.0.
    return (scale < 0.9 * nominal || scale > 1.1 * nominal) ? nominal : scale;
}

} // namespace

backgroundSEM::backgroundSEM()
{
    refreshTimer.setParent(this);
    refreshTimer.setObjectName(QStringLiteral("refreshTimer"));
    // Single-shot: each start arms one imageUpdate after RefreshMilliseconds. activate and
    // backgroundImage restart it, so updates keep coming only while the host keeps asking for
    // images.
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(RefreshMilliseconds);
    connect(&refreshTimer, &QTimer::timeout, this, &backgroundSEM::triggerTimer);
}

backgroundSEM::~backgroundSEM()
{
    refreshTimer.stop();
    if (client) {
        // A session that reached the microscope has values worth keeping, even when the user disconnected
        // before closing: the alignments recorded in it would be lost otherwise.
        if (dataConnectionSeen)
            writeSettings();
        // writeSettings reads the image size, detector and dwell time from the client, so it must
        // run before the client is released.
        client.reset();
    }
    delete panel.data();
}

// ---- interface operations ----

void backgroundSEM::activate()
{
    refreshTimer.start(RefreshMilliseconds);
    if (!client)
        setUp();
}

void backgroundSEM::deactivate()
{
    refreshTimer.stop();
}

QImage backgroundSEM::backgroundImage()
{
    refreshTimer.start(RefreshMilliseconds);
    // Live mode hands out the client's current frame; every other mode returns the picture that
    // prepareImage composed last.
    if (display == semview::DisplayLive && client)
        return client->image();
    return composed;
}

QString backgroundSEM::pluginName()
{
    return QStringLiteral("TeScan SEM");
}

QVariantMap backgroundSEM::storedAlignments() const
{
    QVariantMap out;
    for (auto it = alignMap.cbegin(); it != alignMap.cend(); ++it)
        out.insert(it.key(), QVariant::fromValue(QPolygonF(it.value())));
    return out;
}

void backgroundSEM::setUnitScale(double metresPerUnit)
{
    // Metres per design unit. unitsPerMillimetre, unitsPerPixel and the view field in
    // moveStageToView are all derived from it.
    unitScale = metresPerUnit;
}

// ---- first activation ----

void backgroundSEM::setUp()
{
    // The display mode and alignments are taken as stored, while image size and dwell time pass
    // through usableScan. Port and host only fill the panel fields; the client gets them when the
    // user connects.
    const semview::SemSettings stored = semview::readSemSettings();
    display = stored.display;
    alignMap = stored.alignMap;
    const semview::ScanChoice scan = semview::usableScan(stored.imageSize, stored.dwellTime);
    if (scan.imageSize != stored.imageSize || scan.dwellTime != stored.dwellTime)
        printf("stored scan of %d pixels at %d ns refused: using %d pixels at %d ns\n", stored.imageSize,
               stored.dwellTime, scan.imageSize, scan.dwellTime);
    client = std::make_unique<tescan>(stored.detector, scan.dwellTime, scan.imageSize);
    if (display == semview::DisplayLive)
        client->setScanning(true);

    panel = new semControl;
    fillPanel(stored.port, stored.host);
    emit addWidget(panel, QStringLiteral("TESCAN"));

    if (panel) {
        QRadioButton *const modeButtons[] = {panel->displayLive, panel->displayBox, panel->displayCross,
                                             panel->displayNone};
        // A stored mode outside 0..3 checks no button, and since it is not live, the scan controls
        // are still disabled.
        if (display >= 0 && display < 4)
            modeButtons[display]->setChecked(true);
        if (display != semview::DisplayLive)
            setScanControlsEnabled(false);
    }
    prepareImage();
    connectPanelAndClient();
    // The next viewChanged records the view position as the design origin of the first placement.
    // The align buttons stay off until firstPlacement enables align1.
    alignStep = WaitingForView;
    if (panel) {
        for (QWidget *button : {panel->align1, panel->align2, panel->align3, panel->alignClear})
            button->setEnabled(false);
    }
    emit imageUpdate();
}

void backgroundSEM::fillPanel(int port, const QString &host)
{
    panel->host->setText(host);
    panel->port->setValue(port);
    // The lists are set before they are connected, so loading the settings sends nothing to the microscope.
    const auto selectContaining = [](QComboBox *list, const QString &text) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemText(i).contains(text)) {
                list->setCurrentIndex(i);
                return;
            }
        }
    };
    selectContaining(panel->dwellTime, QString::number(client->dwellTime()) + QStringLiteral("ns"));
    selectContaining(panel->imageSize, QString::number(client->imageSize()) + QStringLiteral("x"));
}

void backgroundSEM::connectPanelAndClient()
{
    tescan *c = client.get();
    if (panel) {
        semControl *p = panel;
        connect(c, &tescan::setStatus, p, &semControl::setStatus);
        connect(c, &tescan::imageChanged, this, &backgroundSEM::newImageData);
        connect(p->connectButton, &QPushButton::clicked, this, &backgroundSEM::connectToSEM);
        connect(p->disconnectButton, &QPushButton::clicked, c, &tescan::disconnected);
        connect(c, &tescan::detectorInfo, p, &semControl::detectorInfo);
        connect(p->detector, &QComboBox::currentTextChanged, c, &tescan::setDetector);
        connect(p->dwellTime, &QComboBox::currentTextChanged, c, &tescan::setDewellTime);
        // The image size goes through newImageSize, which parses the "NxN" text, while detector
        // and dwell-time texts go to the client as they are.
        connect(p->imageSize, &QComboBox::currentTextChanged, this, &backgroundSEM::newImageSize);
        connect(p->freezeButton, &QPushButton::clicked, this, &backgroundSEM::cloneImage);
    } else {
        connect(c, &tescan::imageChanged, this, &backgroundSEM::newImageData);
    }
    // Zoom and stage moves only ask the host for a new placement; the work is done in
    // updatePlacement.
    connect(c, &tescan::zoomed, this, &backgroundSEM::updatePos);
    connect(c, &tescan::stageMoved, this, &backgroundSEM::updatePos);
    // Records the host and port only once the client reports the data connection up. writeSettings
    // stores these values, not the panel fields, and dataConnectionSeen decides whether the
    // destructor stores anything at all.
    connect(c, &tescan::setStatus, this, [this] {
        if (client && client->state() == tescan::DataUp) {
            dataConnectionSeen = true;
            sessionHost = client->host();
            sessionPort = client->port();
        }
    });
    if (!panel)
        return;
    semControl *p = panel;
    for (QRadioButton *mode : {p->displayBox, p->displayNone, p->displayCross, p->displayLive})
        connect(mode, &QRadioButton::clicked, this, &backgroundSEM::displayChanged);
    connect(p->stageToView, &QPushButton::clicked, this, &backgroundSEM::stageToView);
    connect(p->viewToStage, &QPushButton::clicked, this, &backgroundSEM::viewToStage);
    connect(p->align1, &QPushButton::clicked, this, &backgroundSEM::align1);
    connect(p->align2, &QPushButton::clicked, this, &backgroundSEM::align2);
    connect(p->align3, &QPushButton::clicked, this, &backgroundSEM::align3);
    connect(p->alignClear, &QPushButton::clicked, this, &backgroundSEM::alignClear);
}

void backgroundSEM::writeSettings()
{
    semview::SemSettings s;
    s.imageSize = client->imageSize();
    // The host and port of the last session that reached the data connection, not whatever the
    // panel holds now.
    s.port = sessionPort;
    s.host = sessionHost;
    s.detector = client->detector();
    s.dwellTime = client->dwellTime();
    s.display = display;
    s.alignMap = alignMap;
    semview::writeSemSettings(s);
}

void backgroundSEM::setScanControlsEnabled(bool on)
{
    if (!panel)
        return;
    for (QWidget *control : {static_cast<QWidget *>(panel->detector), static_cast<QWidget *>(panel->dwellTime),
                             static_cast<QWidget *>(panel->imageSize), static_cast<QWidget *>(panel->freezeButton)})
        control->setEnabled(on);
}

// ---- slots ----

void backgroundSEM::triggerTimer()
{
    emit imageUpdate();
}

void backgroundSEM::newImageData()
{
    emit imageUpdate();
}

void backgroundSEM::connectToSEM()
{
    if (!client || !panel)
        return;
    // Each connect resets the alignment step and asks for the view, so the next viewChanged starts
    // a fresh first placement.
    client->connectToHost(panel->host->text(), panel->port->value());
    alignStep = WaitingForView;
    emit requestView();
}

void backgroundSEM::newImageSize(QString text)
{
    // "1024x1024" splits into "1024" and "1024" and sets 1024. A text without 'x' leaves the size
    // unchanged but still asks for updates.
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (client && parts.size() >= 2)
        client->setImageSize(parts.first().toInt());
    emit imageUpdate();
    emit posUpdate();
}

void backgroundSEM::alignManuel()
{
    emit requestAlignManuel();
}

void backgroundSEM::alignAssist()
{
    emit requestAlignAssist();
}

void backgroundSEM::cloneImage()
{
    emit requestCloneImage();
}

void backgroundSEM::updatePos()
{
    emit posUpdate();
    // The composed box or cross only follows stage and zoom once the image is placed; live frames
    // arrive through newImageData.
    if (display != semview::DisplayLive && alignStep >= Tracking)
        emit imageUpdate();
}

void backgroundSEM::prepareImage()
{
    // The image counts as placed once the step has reached Tracking. lastImageSize gives the size,
    // so after a resize the picture is composed only once track has taken the new size.
    composed = semview::composeImage(display, alignStep >= Tracking, lastImageSize,
                                     client ? client->image() : QImage());
}

void backgroundSEM::displayChanged()
{
    if (!panel || !client)
        return;
    int mode = semview::DisplayLive;
    if (panel->displayBox->isChecked())
        mode = semview::DisplayBox;
    else if (panel->displayNone->isChecked())
        mode = semview::DisplayNone;
    else if (panel->displayCross->isChecked())
        mode = semview::DisplayCross;
    if (mode == display)
        return;
    // Leaving live mode stops the scan and disables the scan controls. Entering live mode starts
    // the scan and enables them, and needs no composed picture.
    if (display == semview::DisplayLive) {
        if (client->scanning())
            client->stopScan();
        setScanControlsEnabled(false);
    }
    if (mode == semview::DisplayLive) {
        if (!client->scanning())
            client->startScan();
        display = semview::DisplayLive;
        setScanControlsEnabled(true);
        emit imageUpdate();
        return;
    }
    display = mode;
    prepareImage();
    emit imageUpdate();
}

void backgroundSEM::stageToView()
{
    // The flag is consumed by the next viewChanged, which passes the view's position and size to
    // moveStageToView.
    stageToViewRequested = true;
    emit requestView();
}

void backgroundSEM::viewToStage()
{
    emit centerImage();
}

void backgroundSEM::align1()
{
    alignPair(1);
}

void backgroundSEM::align2()
{
    alignPair(2);
}

void backgroundSEM::align3()
{
    alignPair(3);
}

void backgroundSEM::alignClear()
{
    if (panel) {
        for (QPushButton *button : {panel->align1, panel->align2, panel->align3})
            button->setText(tr("start alignment"));
        for (QLabel *status : {panel->align1status, panel->align2status, panel->align3status})
            status->setPixmap(QPixmap());
        panel->align1->setEnabled(true);
        panel->align2->setEnabled(false);
        panel->align3->setEnabled(false);
        panel->alignClear->setEnabled(false);
    }
    // The points are not cleared here, but WaitingForView makes the next viewChanged replace them
    // with the view origin.
    alignStep = WaitingForView;
    emit requestView();
}

// ---- wafer alignment ----

void backgroundSEM::alignPair(int pair)
{
    // Each pair runs through these steps: 10 + pair while the user places the image, 20 + pair
    // while the stage returns to a stored stage point, and 30 + pair once confirmed, until the
    // next placement records it. A click while the step is 10 + pair confirms the pair; any other
    // click starts it.
    if (!client || !panel)
        return;
    const int index = pair - 1;
    if (alignStep != 10 + pair) {
        // Starting the pair: a stored pair first drives the stage back to its stage point.
        if (points.size() >= 2 * pair) {
            // For example, pair 2 with four stored points sends the stage to points[3] and sets
            // step 22. With fewer points the step is 12 and the current position is used.
            const QPointF stage = points[2 * pair - 1];
            client->stgMoveTo(stage.x(), stage.y(), client->stageZ(), lastRotation, client->tilt());
            alignStep = 20 + pair;
        } else {
            alignStep = 10 + pair;
        }
        emit requestAlignManuel();
        if (!panel)
            return;
        QPushButton *const buttons[PairCount] = {panel->align1, panel->align2, panel->align3};
        QLabel *const labels[PairCount] = {panel->align1status, panel->align2status, panel->align3status};
        labels[index]->setPixmap(QPixmap(QString::fromLatin1(EditIcon)));
        buttons[index]->setText(tr("align"));
        for (int other = 0; other < PairCount; ++other) {
            if (other != index)
                buttons[other]->setEnabled(false);
        }
        panel->alignClear->setEnabled(false);
        emit posUpdate();
        return;
    }
    // Confirming the pair: the next placement records it.
    alignStep = 30 + pair;
    emit requestDefaultMode();
    if (!panel)
        return;
    QPushButton *const buttons[PairCount] = {panel->align1, panel->align2, panel->align3};
    QLabel *const labels[PairCount] = {panel->align1status, panel->align2status, panel->align3status};
    labels[index]->setPixmap(QPixmap(QString::fromLatin1(OkIcon)));
    buttons[index]->setText(tr("re-align"));
    // After pair 1, pair 2 opens, and pair 3 also opens once a second pair is stored (more than
    // three entries). After pair 2 or 3, the other two open.
    if (pair == 1) {
        panel->align2->setEnabled(true);
        if (points.size() > 3)
            panel->align3->setEnabled(true);
    } else {
        for (int other = 0; other < PairCount; ++other) {
            if (other != index)
                buttons[other]->setEnabled(true);
        }
    }
    panel->alignClear->setEnabled(true);
    emit posUpdate();
}

void backgroundSEM::updateAlignment()
{
    using Result = semview::AlignmentFit::Result;
    // Two, four or six entries give a fit; any other count leaves the alignment as it is.
    const semview::AlignmentFit fit = semview::fitAlignment(points, unitsPerMillimetre());
    switch (fit.result) {
    case Result::Unchanged:
        return;
    case Result::OnePair:
        alignment = fit.transform;
        return;
    case Result::Complete:
        alignment = fit.transform;
        // Only a fit recorded by placePair stores the points: placePair sets Aligned before
        // calling here, while setDesignName sets it only after its fit.
        if (alignStep == Aligned)
            alignMap.insert(design, points);
        if (panel)
            panel->setStatus(tr("alignment complete"));
        return;
    case Result::Error:
        // The transform here is the one-pair alignment of pair 1, so tracking goes on using the
        // first pair alone.
        alignment = fit.transform;
        if (panel)
            panel->setStatus(tr("alignment error"));
        return;
    }
}

void backgroundSEM::setDesignName(QString name)
{
    design = name;
    // Names shorter than three characters are kept but not looked up, and a stored entry needs at
    // least two pairs.
    if (name.size() < 3)
        return;
    const auto stored = alignMap.constFind(name);
    if (stored == alignMap.cend() || stored->size() < 4)
        return;
    // The stored pairs replace the current ones, the fit is made, and all the pair buttons open.
    points = *stored;
    updateAlignment();
    alignStep = Aligned;
    emit posUpdate();
    if (panel) {
        for (QWidget *button : {panel->align1, panel->align2, panel->align3, panel->alignClear})
            button->setEnabled(true);
    }
}

// ---- view and stage ----

void backgroundSEM::viewChanged(double scale, int x, int y, int width, int height)
{
    // Until the first placement, each view replaces the points with its own position, so the last
    // view before placing becomes pair 1's design point.
    if (alignStep == WaitingForView || alignStep == FirstPlacementPending) {
        points.clear();
        alignStep = FirstPlacementPending;
        points.append(QPointF(x, y));
        emit posUpdate();
    }
    if (stageToViewRequested) {
        stageToViewRequested = false;
        moveStageToView(scale, x, y, width, height);
    }
}

void backgroundSEM::moveStageToView(double scale, int x, int y, int width, int height)
{
    if (!client)
        return;
    // Without a placed, invertible alignment the view's design position has no stage position: sending
    // design units as millimetres would drive the stage to its limits.
    bool invertible = false;
    const QTransform toStage = alignment.inverted(&invertible);
    if (alignStep < Tracking)
        printf("stage not moved to the view: the image is not placed yet\n");
    else if (!invertible)
        printf("stage not moved to the view: the alignment cannot be inverted\n");
    else {
        const QPointF stage = toStage.map(QPointF(x, y));
        client->stgMoveTo(stage.x(), stage.y(), client->stageZ(), lastRotation, client->tilt());
    }
    // The view field is in millimetres: width 1000, height 800, scale 2 and 1e-6 metres per unit
    // give 1000 / 2 × 1e-6 × 1000 = 0.5 mm. It is set even when the stage did not move.
    const double field = std::max(width, height) / scale * unitScale * 1000;
    if (std::isfinite(field) && field > 0 && field <= std::numeric_limits<float>::max())
        client->setViewField(float(field));
}

double backgroundSEM::unitsPerMillimetre() const
{
    // For example, 1e-6 metres per unit gives 0.001 / 1e-6 = 1000 units per millimetre.
    return semview::unitsPerMillimetre(unitScale);
}

double backgroundSEM::unitsPerPixel() const
{
    // The view field in mm divided by 1000 gives metres, divided by unitScale gives design units,
    // and divided by the image size gives units per pixel: 0.5 mm, 1e-6 and 500 pixels give 1.
    return client->viewField() / 1000 / unitScale / client->imageSize();
}

void backgroundSEM::takeClientValues()
{
    // A snapshot that track compares with the client's next values to detect resizes, stage moves
    // and zoom.
    lastImageSize = client->imageSize();
    lastStageX = client->stageX();
    lastStageY = client->stageY();
    lastRotation = client->rotation();
    lastViewField = client->viewField();
}

void backgroundSEM::updatePlacement(double *x, double *y, double *scaleX, double *scaleY, double *shearX,
                                    double *shearY, double *rotation)
{
    double *const values[7] = {x, y, scaleX, scaleY, shearX, shearY, rotation};
    // All seven pointers must be given, and the client exists only after the first activation.
    if (!client || std::any_of(std::begin(values), std::end(values), [](double *v) { return !v; }))
        return; // nothing to place by before the first activation
    Placement placement = loadPlacement(values);
    // Without a view field there is no scale to place by. Once the client reports one, the scale
    // is set from it and shear and rotation are cleared. From then on lastViewField is non-zero,
    // which the divisions in track depend on.
    if (lastViewField == 0) {
        if (client->viewField() != 0) {
            placement.scaleX = placement.scaleY = unitsPerPixel();
            placement.shearX = placement.shearY = placement.rotation = 0;
            lastViewField = client->viewField();
        }
        if (lastViewField == 0)
            return;
    }
    if (alignStep == FirstPlacementPending)
        firstPlacement(placement);
    else
        track(placement);
    // The microscope may answer with any finite number: a stage position or view field too large for
    // the arithmetic gives an infinite or undefined placement. The host keeps the one it has until the
    // answers can be placed by again.
    if (!semview::isDrawable(placement))
        return;
    storePlacement(placement, values);
    // The pending signals set by firstPlacement or track wait for a drawable placement; a
    // placement that is not drawable leaves them for the next call.
    if (pendingImageUpdate) {
        pendingImageUpdate = false;
        emit imageUpdate();
    }
    if (pendingCentre) {
        pendingCentre = false;
        emit centerImage();
    }
}

void backgroundSEM::firstPlacement(Placement &placement)
{
    const QPointF origin = points.isEmpty() ? QPointF() : points.first();
    placement.scaleX = placement.scaleY = unitsPerPixel();
    takeClientValues();
    // The image centre goes to the origin, and the default alignment maps the current stage
    // position to that same origin.
    semview::moveCentreTo(placement, origin, lastImageSize);
    alignment = semview::onePairAlignment(origin, QPointF(lastStageX, lastStageY), unitsPerMillimetre());
    alignStep = Tracking;
    prepareImage();
    pendingImageUpdate = true;
    pendingCentre = true;
    if (panel)
        panel->align1->setEnabled(true);
}

bool backgroundSEM::placePair(Placement &placement)
{
    // Returns true while a pair is being placed, which stops track from moving the image after the
    // stage. Steps 11–13 mean the user is placing.
    if (inRange(alignStep, 11, 13))
        return true;
    // Steps 21–23 mean the stage is returning, so the image is centred once on the stored design
    // point and the step drops to the placing step.
    if (inRange(alignStep, 21, 23)) {
        const int pair = alignStep - 20;
        if (points.size() >= 2 * pair)
            semview::moveCentreTo(placement, points[2 * pair - 2], lastImageSize);
        alignStep -= 10;
        return true;
    }
    // Steps 31–33: the image centre becomes the pair's design point and the current stage position
    // becomes its stage point. Returning false lets this same call follow the stage again.
    if (inRange(alignStep, 31, 33)) {
        const int pair = alignStep - 30;
        alignStep = Aligned;
        const QPointF centre = semview::imageCentre(placement, lastImageSize);
        // Confirming pair 3 with only two points stored pads the list with (0, 0) to six entries,
        // so indices 4 and 5 exist.
        while (points.size() < 2 * pair)
            points.append(QPointF());
        points[2 * pair - 2] = centre;
        points[2 * pair - 1] = QPointF(client->stageX(), client->stageY());
        updateAlignment();
    }
    return false;
}

void backgroundSEM::track(Placement &placement)
{
    const int n = client->imageSize();
    const bool resized = lastImageSize != n;
    // Keeps the image's extent: going from 512 to 1024 pixels halves the scale, from 1.0 to 0.5.
    if (resized) {
        placement.scaleX = lastImageSize * placement.scaleX / n;
        placement.scaleY = lastImageSize * placement.scaleY / n;
    }
    const bool placing = placePair(placement);
    // Where the alignment puts the current stage position in the design, which is where the image
    // centre belongs.
    const QPointF target = alignment.map(QPointF(client->stageX(), client->stageY()));
    const double viewField = client->viewField();
    if (lastViewField != viewField) {
        const QPointF before = semview::imageCentre(placement, lastImageSize);
        // For example, a view field going from 0.5 to 1.0 mm doubles the scale; snapped then
        // returns it to unitsPerPixel if it ends up more than 10 % off.
        placement.scaleX = placement.scaleX / lastViewField * viewField;
        placement.scaleY = placement.scaleY / lastViewField * viewField;
        const double nominal = unitsPerPixel();
        placement.scaleX = snapped(placement.scaleX, nominal);
        placement.scaleY = snapped(placement.scaleY, nominal);
        const QPointF after = semview::imageCentre(placement, lastImageSize);
        // While placing, the centre stays where the user put it; otherwise it goes to the stage's
        // design position.
        const QPointF keep = placing ? before : target;
        placement.x -= after.x() - keep.x();
        placement.y -= after.y() - keep.y();
    }
    if (!placing && (lastStageX != client->stageX() || lastStageY != client->stageY()))
        semview::moveCentreTo(placement, target, lastImageSize);
    // Taken only after every comparison with the old values, and before prepareImage, so
    // lastImageSize is already the new size there.
    takeClientValues();
    if (resized) {
        // Composed only now, at the new size: a box or cross of the old size would be drawn at the new
        // scale, too small or too large and off centre.
        prepareImage();
        if (display != semview::DisplayLive)
            pendingImageUpdate = true;
    }
}
