// Host interface of background-image plug-ins: activation, the image to draw behind a layout window, its
// placement there, and what the host tells the plug-in about its view, database unit and design.
#pragma once

#include <QImage>
#include <QString>
#include <QtPlugin>

class backgroundPlugIn
{
public:
    virtual ~backgroundPlugIn() {}

    // Starts or resumes the plug-in's work; the first call sets it up.
    virtual void activate() = 0;
    // Pauses the plug-in's refresh; connections it holds stay up.
    virtual void deactivate() = 0;
    // The image to draw now.
    virtual QImage backgroundImage() = 0;
    // The host's placement of the image, adjusted in place: translation, scales, shears and rotation in
    // degrees, combined as translate(x, y).scale(scaleX, -scaleY).shear(shearX, shearY).rotate(rotation).
    virtual void updatePlacement(double *x, double *y, double *scaleX, double *scaleY, double *shearX,
                                 double *shearY, double *rotation) = 0;
    virtual QString pluginName() = 0;
    // Metres per design unit.
    virtual void setUnitScale(double metresPerUnit) = 0;
    // The host's view: pixels per design unit, centre in design units, size in pixels.
    virtual void viewChanged(double scale, int x, int y, int width, int height) = 0;
    virtual void setDesignName(QString name) = 0;
};

// The identifier the object's cast answers; the library's metadata carries the older one.
#define backgroundPlugIn_iid "com.quillory.Plandrel.backgroundPlugIn/1.1"
#define backgroundPlugIn_metadata_iid "com.quillory.Plandrel.backgroundPlugIn/1.0"
Q_DECLARE_INTERFACE(backgroundPlugIn, backgroundPlugIn_iid)
