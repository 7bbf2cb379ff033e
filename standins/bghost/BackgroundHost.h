// The host stand-in for background-image plug-ins: loads one with QPluginLoader, records its signals and
// answers them as the layout editor would (fetches the image, hands in its placement and view, docks the
// panel), and drives activation, the user's hand placement and the window's closing.
#pragma once

#include "SignalRecorder.h"

#include "backgroundPlugIn.h"

#include <QtCore/QList>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <memory>


// Where the host draws the background image: pixel (u, v) goes to transform().map(u, v).
struct ImagePlacement
{
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double shearX = 0, shearY = 0;
    double rotation = 0;

    QTransform transform() const;
};

// The host's view of the layout: pixels per design unit, centre in design units, size in pixels.
struct HostView
{
    double scale = 0.001;
    int x = 0, y = 0;
    int width = 800, height = 600;
};

class BackgroundHost
{
public:
    BackgroundHost();
    ~BackgroundHost();
    BackgroundHost(const BackgroundHost &) = delete;
    BackgroundHost &operator=(const BackgroundHost &) = delete;

    // Loads the file, checks its metadata identifier, casts the object and connects every signal. False
    // with the reason in `error` when a step fails.
    bool load(const QString &pluginFile, QString *error);
    // Destroys the plug-in object (as the host does when it closes); the library stays loaded, so a
    // later instance() makes a fresh object.
    void destroyObject();

    backgroundPlugIn *plugin() const { return background; }
    QObject *object() const { return pluginObject; }
    QPluginLoader &loader() { return pluginLoader; }
    QString metadataIid() const;
    QString metadataClassName() const;

    SignalRecorder &recorder() { return *recording; }
    const QList<RecordedSignal> &log() const { return recording->log(); }
    int count(const QByteArray &signal) const { return int(recording->named(signal).size()); }

    void activate();
    void deactivate();
    // The host reports its view and placement, as after requestView and posUpdate.
    void reportView();
    void reportPlacement();
    // The user drags the image so that its centre lands on `design`; the host then reports its placement.
    void dragImageCentreTo(QPointF design);
    // Where the centre of the current image lies in design units.
    QPointF imageCentre() const;
    // Closes the host window the panel is docked in: the window deletes the panel with itself.
    void closeWindow();
    // The window the panel is docked in (null before addWidget).
    QWidget *hostWindow() const { return window.get(); }

    // The docked panel (null until addWidget, or after the host deleted it) and its controls by name.
    QWidget *panel() const { return dockedPanel; }
    template <typename T> T *control(const char *name) const
    {
        return dockedPanel ? dockedPanel->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // Clicks a push or radio button of the panel; false when there is no such enabled button.
    bool click(const char *name);

    // The host's answers to the plug-in's signals; switched off, signals are only recorded.
    bool respond = true;
    ImagePlacement placement;
    HostView view;
    QString designName;
    QImage image;           // the last image fetched with backgroundImage
    QList<QImage> clones;   // copies kept on requestCloneImage
    QString panelName;      // the name addWidget gave
    bool handPlacement = false; // between requestAlignManuel and requestDefaultMode

private:
    void handle(const RecordedSignal &signal);
    void resetRecorder();

    QPluginLoader pluginLoader;
    QObject *pluginObject = nullptr;
    backgroundPlugIn *background = nullptr;
    std::unique_ptr<SignalRecorder> recording;
    std::unique_ptr<QWidget> window; // where panels are docked
    QPointer<QWidget> dockedPanel;
};
