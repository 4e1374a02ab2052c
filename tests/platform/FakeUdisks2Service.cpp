// A small stand-in for the desktop's disk service, for tests on a private bus. It owns the
// service name on the bus in DBUS_SYSTEM_BUS_ADDRESS and serves the objects of a scenario
// file (JSON): blocks with their drive, file system and mount folder, each backed by an
// image file that OpenDevice hands over and that Check and Repair run fsck.fat on. It
// writes one line per method call to the log file, refuses the methods the scenario lists
// as not authorised, and drops a block after the method the scenario names ("vanishAfter").
// A block's "afterListing" is merged into it once the objects were first listed: another
// card put into the reader ("serial", "uuid", "size", "image"), or the card mounted since.
//
//   fake-udisks2 SCENARIO.json LOG READY_FILE
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;
// Declaring these nested maps lets GetManagedObjects replies carry path to interface to property
// maps over D-Bus. main also registers them before any reply is built.
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(Objects)

namespace {

// Every path served lies under this root, which main registers as a subtree.
const QString kRoot = "/org/freedesktop/UDisks2";

// Device, PreferredDevice and MountPoints are sent as byte arrays ending in a NUL. The text is
// encoded as UTF-8 and a zero byte is appended.
QByteArray zeroEnded(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

// One scenario block. described is changed in place by afterListing, while mounted and gone hold
// the state that methods change. Both paths come from name: for "sdb1" they are
// .../block_devices/sdb1 and .../drives/sdb1_drive. Two blocks with one name would share paths,
// and blockAt finds only the first.
struct FakeBlock {
    QJsonObject described;
    bool mounted = false;
    bool gone = false;
    QString path() const { return kRoot + "/block_devices/" + described["name"].toString(); }
    QString drivePath() const {
        return kRoot + "/drives/" + described["name"].toString() + "_drive";
    }
};

class FakeService : public QDBusVirtualObject {
  public:
    FakeService(const QJsonObject& scenario, QString logPath)
        : scenario_(scenario), logPath_(std::move(logPath)) {
        for (const QJsonValue& block : scenario["blocks"].toArray()) {
            FakeBlock fake;
            fake.described = block.toObject();
            // A block starts mounted only when it names a mount folder and also sets mounted.
            fake.mounted = !fake.described["mountFolder"].toString().isEmpty() &&
                           fake.described["mounted"].toBool();
            blocks_.push_back(fake);
        }
    }

    QString introspect(const QString&) const override { return {}; }

    // Each call is logged with its path before anything else, refused ones included.
    // GetManagedObjects is answered from the current state before afterListing is applied. The
    // first listing therefore shows the scenario as written, and later ones show the changed card.
    // Returning true claims every message that reaches this object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        QString method = message.interface() + "." + message.member();
        FakeBlock* block = blockAt(message.path());
        log(method + " " + message.path());
        QDBusMessage reply;
        if (method == "org.freedesktop.DBus.ObjectManager.GetManagedObjects") {
            reply = message.createReply(QVariant::fromValue(objects()));
            if (!listed_) changeAfterListing();
            listed_ = true;
        } else if (!block || block->gone) {
            reply = message.createErrorReply("org.freedesktop.DBus.Error.UnknownObject",
                                             "No such object");
        } else if (scenario_["notAuthorised"].toArray().contains(message.member())) {
            reply = message.createErrorReply("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
                                             "The user dismissed the authentication dialog");
        } else {
            reply = act(message, *block);
        }
        bus.send(reply);
        // The block vanishes only after the reply is sent, so the named call itself succeeds and
        // only later calls and listings miss it. A listing's path names no block, so a listing
        // never triggers this.
        if (block && scenario_["vanishAfter"].toString() == message.member()) block->gone = true;
        return true;
    }

  private:
    // Copies each afterListing key over the block's description, adding or replacing values.
    void changeAfterListing() {
        for (FakeBlock& block : blocks_) {
            QJsonObject changes = block.described["afterListing"].toObject();
            for (auto change = changes.begin(); change != changes.end(); ++change)
                block.described[change.key()] = change.value();
            // Mount state lives in the mounted field, not in described, so a changed mounted key
            // must be copied across to show in later listings.
            if (changes.contains("mounted")) block.mounted = changes["mounted"].toBool();
        }
    }

    FakeBlock* blockAt(const QString& path) {
        for (FakeBlock& block : blocks_)
            if (block.path() == path) return &block;
        return nullptr;
    }

    QDBusMessage act(const QDBusMessage& message, FakeBlock& block) {
        const QString member = message.member();
        QString image = block.described["image"].toString();
        if (member == "Unmount") {
            block.mounted = false;
            return message.createReply();
        }
        if (member == "Mount") {
            block.mounted = true;
            return message.createReply(block.described["mountFolder"].toString());
        }
        if (member == "OpenDevice") {
            // The flags asked for, as the real service takes them (O_EXCL among them).
            QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
            int flags = options.value("flags").toInt();
            // The log records only whether O_EXCL was asked, as its value or 0, so tests can check
            // exclusive opening without depending on other flags.
            log("OpenDevice flags " + QString::number(flags & O_EXCL ? O_EXCL : 0));
            // The image is opened read-write, with O_EXCL passed on only when requested.
            // QDBusUnixFileDescriptor keeps its own duplicate, so closing fd right after is
            // allowed.
            int fd = ::open(image.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC | (flags & O_EXCL));
            QDBusUnixFileDescriptor handed(fd);
            ::close(fd);
            return message.createReply(QVariant::fromValue(handed));
        }
        if (member == "Rescan") return message.createReply();
        // Check succeeds only when the read-only run (-n) exits with code 0.
        if (member == "Check") return message.createReply(runFsck({"-n", image}) == 0);
        if (member == "Repair") {
            int code = runFsck({"-a", image});
            // Repair with -a also counts exit code 1, errors found and corrected, as success.
            return message.createReply(code == 0 || code == 1);
        }
        return message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", member);
    }

    // Waits up to two minutes. An abnormal exit yields -1, which neither Check nor Repair treats
    // as success.
    static int runFsck(const QStringList& arguments) {
        QProcess fsck;
        fsck.start("fsck.fat", arguments);
        fsck.waitForFinished(120000);
        return fsck.exitStatus() == QProcess::NormalExit ? fsck.exitCode() : -1;
    }

    // Vanished blocks are left out entirely. Each remaining block yields a block object plus one
    // drive object at its drive path. The Filesystem interface appears only when fsType is set,
    // and its MountPoints list is empty while unmounted. Size comes from a JSON number and so
    // passes through a double.
    Objects objects() const {
        Objects objects;
        for (const FakeBlock& block : blocks_) {
            if (block.gone) continue;
            const QJsonObject& described = block.described;
            QVariantMap properties{
                {"Device", zeroEnded(described["device"].toString())},
                {"PreferredDevice", zeroEnded(described["device"].toString())},
                {"Size", qulonglong(described["size"].toDouble())},
                {"Drive", QVariant::fromValue(QDBusObjectPath(block.drivePath()))},
                {"IdUsage", described["fsType"].toString().isEmpty() ? "" : "filesystem"},
                {"IdType", described["fsType"].toString()},
                {"IdLabel", described["label"].toString()},
                {"IdUUID", described["uuid"].toString()},
                {"HintSystem", described["system"].toBool()},
                {"HintIgnore", false}};
            Interfaces interfaces{{"org.freedesktop.UDisks2.Block", properties}};
            if (!described["fsType"].toString().isEmpty()) {
                QList<QByteArray> mounts;
                if (block.mounted) mounts.push_back(zeroEnded(described["mountFolder"].toString()));
                interfaces.insert("org.freedesktop.UDisks2.Filesystem",
                                  {{"MountPoints", QVariant::fromValue(mounts)}});
            }
            objects.insert(QDBusObjectPath(block.path()), interfaces);
            // Removable and MediaRemovable both follow the scenario's removable flag, and every
            // drive reports a usb connection.
            QVariantMap drive{{"Id", described["driveId"].toString()},
                              {"Serial", described["serial"].toString()},
                              {"Vendor", described["vendor"].toString()},
                              {"Model", described["model"].toString()},
                              {"Removable", described["removable"].toBool()},
                              {"MediaRemovable", described["removable"].toBool()},
                              {"ConnectionBus", "usb"}};
            objects.insert(QDBusObjectPath(block.drivePath()),
                           {{"org.freedesktop.UDisks2.Drive", drive}});
        }
        return objects;
    }

    // The file is opened per line in append mode, so each line is on disk once its call is
    // handled.
    void log(const QString& line) {
        QFile file(logPath_);
        if (file.open(QIODevice::Append)) file.write((line + "\n").toUtf8());
    }

    QJsonObject scenario_;
    QString logPath_;
    std::vector<FakeBlock> blocks_;
    bool listed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exit code 2 means wrong arguments or an unreadable scenario, 3 a failed object registration,
    // and 4 a service name that could not be taken.
    if (argc != 4) return 2;
    // These types must be registered before any reply is marshalled.
    qDBusRegisterMetaType<QList<QByteArray>>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
    QFile file(argv[1]);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")), "fake-udisks2");
    FakeService service(scenario, argv[2]);
    // SubPath routes every path below kRoot to handleMessage, so block and drive paths need no
    // registration of their own.
    if (!bus.registerVirtualObject(kRoot, &service, QDBusConnection::SubPath)) return 3;
    if (!bus.registerService("org.freedesktop.UDisks2")) return 4;
    // The ready file is created only after the object and the name are registered, so a test
    // waiting for it can call the service at once.
    QFile ready(argv[3]);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    return app.exec();
}
