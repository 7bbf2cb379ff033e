// The plug-in object of semview: shows a microscope's live image as the background of a layout window,
// keeps it on the stage position and view field, and aligns the wafer with the design on point pairs.
// It owns the microscope client and the control panel, both made at the first activation.
#pragma once

#include "AlignmentMap.h"
#include "backgroundPlugIn.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>

#include <memory>

class QWidget;
class semControl;
class tescan;

namespace semview {
struct Placement;
}

class backgroundSEM : public QObject, public backgroundPlugIn
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID backgroundPlugIn_metadata_iid)
    Q_INTERFACES(backgroundPlugIn)
    // Read-only state for tests and diagnostics.
    Q_PROPERTY(int alignmentStep READ alignmentStep)
    Q_PROPERTY(int displayMode READ displayMode)
    Q_PROPERTY(QTransform alignmentTransform READ alignmentTransform)
    Q_PROPERTY(QPolygonF pointList READ pointPolygon)
    Q_PROPERTY(QVariantMap alignmentMap READ storedAlignments)
    Q_PROPERTY(QString designName READ designName)
    Q_PROPERTY(QPointF lastStage READ lastStage)
    Q_PROPERTY(double lastViewField READ lastViewFieldSeen)

public:
    // Alignment steps.
    static constexpr int NotActivated = -1;
    static constexpr int WaitingForView = 0;
    static constexpr int FirstPlacementPending = 1;
    static constexpr int Tracking = 2;
    static constexpr int Aligned = 50;
    static constexpr int RefreshMilliseconds = 5000;

    backgroundSEM();
    ~backgroundSEM() override;

    void activate() override;
    void deactivate() override;
    QImage backgroundImage() override;
    void updatePlacement(double *x, double *y, double *scaleX, double *scaleY, double *shearX, double *shearY,
                         double *rotation) override;
    QString pluginName() override;
    void setUnitScale(double metresPerUnit) override;
    void viewChanged(double scale, int x, int y, int width, int height) override;
    void setDesignName(QString name) override;

    int alignmentStep() const { return alignStep; }
    int displayMode() const { return display; }
    QTransform alignmentTransform() const { return alignment; }
    // The point list as design point, stage point, design point, ...
    QPolygonF pointPolygon() const { return QPolygonF(points); }
    // Design name → its stored point list (QPolygonF).
    QVariantMap storedAlignments() const;
    QString designName() const { return design; }
    QPointF lastStage() const { return QPointF(lastStageX, lastStageY); }
    double lastViewFieldSeen() const { return lastViewField; }

Q_SIGNALS:
    void imageUpdate();
    void posUpdate();
    void addWidget(QWidget *widget, QString name);
    void removeWidget(QWidget *widget);
    void centerImage();
    void requestAlignManuel();
    void requestAlignAssist();
    void requestCloneImage();
    void requestView();
    void requestDefaultMode();
    void requestDesignName();

public Q_SLOTS:
    void triggerTimer();
    void newImageData();
    void connectToSEM();
    void newImageSize(QString text);
    void alignManuel();
    void alignAssist();
    void cloneImage();
    void updatePos();
    void prepareImage();
    void displayChanged();
    void stageToView();
    void viewToStage();
    void align1();
    void align2();
    void align3();
    void alignClear();

private:
    void setUp();
    void fillPanel(int port, const QString &host);
    void connectPanelAndClient();
    void writeSettings();
    void setScanControlsEnabled(bool on);
    // Starts (first press) or confirms (second press) point pair `pair` (1 to 3).
    void alignPair(int pair);
    // Fits the alignment transform to the point list (one, two or three pairs).
    void updateAlignment();
    // Steps 11 to 33 of the placement: hand placement, driving to a stored pair, recording a pair.
    bool placePair(semview::Placement &placement);
    void firstPlacement(semview::Placement &placement);
    void track(semview::Placement &placement);
    void takeClientValues();
    void moveStageToView(double scale, int x, int y, int width, int height);
    // Design units per millimetre of stage travel, and per image pixel for the client's scan.
    double unitsPerMillimetre() const;
    double unitsPerPixel() const;

    QTimer refreshTimer;
    std::unique_ptr<tescan> client;
    QPointer<semControl> panel; // the host may delete the docked panel before us
    double unitScale = 1e-9;
    int lastImageSize = 1;
    double lastStageX = 0, lastStageY = 0, lastRotation = 0, lastViewField = 0;
    QString design;
    semview::AlignmentMap alignMap;
    QList<QPointF> points;
    QImage composed;
    int display = 2;
    int alignStep = NotActivated;
    QTransform alignment;
    bool stageToViewRequested = false;
    // The server of the last session whose data connection came up: what the settings keep.
    bool dataConnectionSeen = false;
    QString sessionHost;
    int sessionPort = 0;
    // Signals of a placement update, sent once the host's placement holds the new values.
    bool pendingImageUpdate = false;
    bool pendingCentre = false;
};
