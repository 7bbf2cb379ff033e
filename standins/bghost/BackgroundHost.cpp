// The background-image host stand-in.
#include "BackgroundHost.h"

#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cmath>

// Resources of a static library are registered by hand, outside any namespace.
static void registerHostIcons()
{
    Q_INIT_RESOURCE(icons);
}

QTransform ImagePlacement::transform() const
{
    // Qt applies the last added operation first to a mapped point: a pixel is rotated, then
    // sheared, then scaled with y negated so that image rows running downward go the other way in
    // design units, then moved by (x, y).
    return QTransform().translate(x, y).scale(scaleX, -scaleY).shear(shearX, shearY).rotate(rotation);
}

// The recorder exists from construction, so recorder(), log() and count() can be used before load.
BackgroundHost::BackgroundHost()
{
    registerHostIcons();
    resetRecorder();
}

BackgroundHost::~BackgroundHost()
{
    destroyObject();
}

// Replaces the recorder with an empty one whose signals go to handle; the lambda holds this, so
// the recorder must not outlive the host.
void BackgroundHost::resetRecorder()
{
    recording = std::make_unique<SignalRecorder>();
    recording->onSignal = [this](const RecordedSignal &signal) { handle(signal); };
}

bool BackgroundHost::load(const QString &pluginFile, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    pluginLoader.setFileName(pluginFile);
    // The metadata is read before instance(), so a file with the wrong identifier is refused
    // without creating its object; an empty IID means the loader found no plug-in metadata.
    const QString iid = metadataIid();
    if (iid.isEmpty())
        return fail(QStringLiteral("not a plug-in: %1").arg(pluginLoader.errorString()));
    if (iid != QLatin1String(backgroundPlugIn_metadata_iid))
        return fail(QStringLiteral("plug-in answers %1, not %2").arg(iid, QLatin1String(backgroundPlugIn_metadata_iid)));
    pluginObject = pluginLoader.instance();
    if (!pluginObject)
        return fail(pluginLoader.errorString());
    background = qobject_cast<backgroundPlugIn *>(pluginObject);
    if (!background)
        return fail(QStringLiteral("plug-in object does not implement %1").arg(QLatin1String(backgroundPlugIn_iid)));
    // A fresh recorder for each load, so the log holds only this object's signals.
    resetRecorder();
    recording->connectAll(pluginObject);
    return true;
}

void BackgroundHost::destroyObject()
{
    QObject *object = pluginObject;
    // The pointers are cleared before the delete, so handle, which checks background, asks nothing
    // of the object while it is being destroyed.
    background = nullptr;
    pluginObject = nullptr;
    resetRecorder();
    delete object;
}

QString BackgroundHost::metadataIid() const
{
    return pluginLoader.metaData().value(QStringLiteral("IID")).toString();
}

QString BackgroundHost::metadataClassName() const
{
    return pluginLoader.metaData().value(QStringLiteral("className")).toString();
}

void BackgroundHost::activate()
{
    if (background)
        background->activate();
}

void BackgroundHost::deactivate()
{
    if (background)
        background->deactivate();
}

void BackgroundHost::reportView()
{
    if (background)
        background->viewChanged(view.scale, view.x, view.y, view.width, view.height);
}

void BackgroundHost::reportPlacement()
{
    if (background)
        background->updatePlacement(&placement.x, &placement.y, &placement.scaleX, &placement.scaleY,
                                    &placement.shearX, &placement.shearY, &placement.rotation);
}

QPointF BackgroundHost::imageCentre() const
{
    const int h = image.width() / 2;
    return placement.transform().map(QPointF(h, h));
}

// Changing only the translation moves the image without changing its shape, so adding the
// difference puts the centre exactly on `design`: a centre at (10, 5) dragged to (12, 5) adds 2 to
// x.
void BackgroundHost::dragImageCentreTo(QPointF design)
{
    const QPointF centre = imageCentre();
    placement.x += design.x() - centre.x();
    placement.y += design.y() - centre.y();
    reportPlacement();
}

void BackgroundHost::closeWindow()
{
    // Deleting the window deletes the docked panel with it, and the QPointer dockedPanel then
    // reads null.
    window.reset();
}

bool BackgroundHost::click(const char *name)
{
    QAbstractButton *button = control<QAbstractButton>(name);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void BackgroundHost::handle(const RecordedSignal &signal)
{
    const QByteArray &name = signal.name;
    if (name == "addWidget") {
        // Docked: from now on the window owns the panel as well, and may delete it first.
        dockedPanel = signal.args.value(0).value<QWidget *>();
        panelName = signal.args.value(1).toString();
        if (dockedPanel) {
            // The window is made for the first docked panel only and reused for later ones.
            if (!window) {
                window = std::make_unique<QWidget>();
                window->setLayout(new QVBoxLayout);
            }
            window->layout()->addWidget(dockedPanel);
        }
        return;
    }
    if (name == "removeWidget") {
        // Only the panel that was docked is taken out; with no parent, closing the window no
        // longer deletes it.
        if (dockedPanel && signal.args.value(0).value<QWidget *>() == dockedPanel.data()) {
            dockedPanel->setParent(nullptr);
            dockedPanel = nullptr;
        }
        return;
    }
    // The placement mode is tracked even while respond is off, because it is set before that
    // check.
    if (name == "requestAlignManuel")
        handPlacement = true;
    else if (name == "requestDefaultMode")
        handPlacement = false;
    if (!respond || !background)
        return;
    if (name == "imageUpdate") {
        image = background->backgroundImage();
    } else if (name == "posUpdate") {
        reportPlacement();
    } else if (name == "requestView") {
        reportView();
    } else if (name == "centerImage") {
        const QPointF centre = imageCentre();
        // The view centre is rounded to the nearest whole design unit.
        view.x = int(std::lround(centre.x()));
        view.y = int(std::lround(centre.y()));
    } else if (name == "requestCloneImage") {
        clones.append(image.copy());
    } else if (name == "requestDesignName") {
        background->setDesignName(designName);
    }
}
