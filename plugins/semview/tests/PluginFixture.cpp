// Plug-in fixture.
#include "PluginFixture.h"

#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtGui/QPolygonF>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

// Every format and scope of QSettings is pointed at the temporary folder, so the plug-in's
// settings and `store`/`stored` never touch the user's own. The organization and application names
// make a default-constructed QSettings resolve there. The unit scale of 1e-9 means 1 nm per design
// unit.
void PluginFixture::SetUp()
{
    ASSERT_TRUE(settingsFolder.isValid());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, settingsFolder.path());
    }
    QCoreApplication::setOrganizationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("layout"));
    ASSERT_TRUE(sim.listen()) << sim.errorString().toStdString();
    sim.setFrameLimit(1);
    QString error;
    ASSERT_TRUE(host.load(QStringLiteral(SEMVIEW_PLUGIN_FILE), &error)) << error.toStdString();
    host.plugin()->setUnitScale(1e-9);
}

// The plug-in object, which owns its client, goes before the simulator's connections are closed.
// Processing events afterwards flushes the resulting socket events.
void PluginFixture::TearDown()
{
    host.destroyObject();
    sim.closeConnections();
    QCoreApplication::processEvents();
}

namespace {

// A variant that holds no QPolygonF yields an empty polygon and so an empty list.
QList<QPointF> pointsOf(const QVariant &value)
{
    const QPolygonF polygon = value.value<QPolygonF>();
    return QList<QPointF>(polygon.cbegin(), polygon.cend());
}

} // namespace

QList<QPointF> PluginFixture::points() const
{
    return pointsOf(state("pointList"));
}

QList<QPointF> PluginFixture::storedAlignment(const QString &name) const
{
    return pointsOf(state("alignmentMap").toMap().value(name));
}

// The host and port fields are filled before the click, because the panel reads them when
// connecting. Success is judged on the simulator side: it has accepted a data connection.
bool PluginFixture::connectPanel()
{
    host.control<QLineEdit>("host")->setText(QStringLiteral("127.0.0.1"));
    host.control<QSpinBox>("port")->setValue(sim.commandPort());
    if (!host.click("connectButton"))
        return false;
    return waitFor([&] { return sim.hasDataConnection(); });
}

// A simulator view field of 0 returns true right away, without waiting for any alignment step.
// Otherwise the call waits until the plug-in reaches `StepTracking`.
bool PluginFixture::activateAndConnect()
{
    host.activate();
    if (!host.panel() || !connectPanel())
        return false;
    if (sim.viewField() == 0)
        return true;
    return waitFor([&] { return step() == StepTracking; });
}

bool PluginFixture::waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    return waitUntil(predicate, timeoutMs);
}

bool PluginFixture::waitReceived(const QByteArray &name, qsizetype count, int timeoutMs)
{
    return waitFor([&] { return sim.receivedCount(name) >= count; }, timeoutMs);
}

// The whole stage state is copied, so only x and y change. The wait ends once the plug-in's
// `lastStage` property reports the new point.
bool PluginFixture::moveStage(QPointF stage)
{
    semsim::SimulatedMicroscope::Stage s = sim.stage();
    s.x = stage.x();
    s.y = stage.y();
    sim.setStage(s);
    return waitFor([&] { return lastStage() == stage; });
}

// Two further GetViewField polls are awaited. A timeout is ignored, and `settle` returns after the
// last event pass either way.
void PluginFixture::settle()
{
    const qsizetype polls = sim.receivedCount("GetViewField");
    waitReceived("GetViewField", polls + 2);
    QCoreApplication::processEvents();
}

// Only message names are listed. Stage and view-field polls and TcpRegDataPort are left out.
QStringList PluginFixture::commandsSince(qsizetype from) const
{
    QStringList out;
    const QList<semsim::ReceivedMessage> &all = sim.received();
    for (qsizetype i = from; i < all.size(); ++i) {
        const QByteArray &name = all[i].message.name;
        if (name == "StgGetPosition" || name == "GetViewField" || name == "TcpRegDataPort")
            continue;
        out << QString::fromLatin1(name);
    }
    return out;
}

// Writes go through a default QSettings, so they land in the store that SetUp redirected.
void PluginFixture::store(const QString &key, const QVariant &value)
{
    QSettings().setValue(key, value);
}

QVariant PluginFixture::stored(const QString &key)
{
    return QSettings().value(key);
}
