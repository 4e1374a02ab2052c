/*
 * Finds memory cards through the UDisks2 service on a D-Bus connection and runs the card steps on
 * them. list() fetches every object the service manages in one GetManagedObjects call, unpacks the
 * nested maps with managedObjects, and keeps the block objects that cardOf accepts, sorted by
 * device path. A card's serviceId is the service's object path for it, and each later step
 * (unmount, mount, format, check, repair) is a blocking call on that path through callOn;
 * failureOf turns error replies into CardStep outcomes. format is the only step that writes the
 * device itself: the service opens it exclusively, then the FAT file system is written through the
 * descriptor it hands over, and a rescan is requested.
 */
#include "platform/udisks/Udisks2Cards.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMap>
#include <algorithm>

#include "platform/FatImageWriter.h"
#include "platform/FatTools.h"

namespace dl {
namespace {

// Bus name that serviceAvailable looks for and that every call is addressed to.
const QString kService = "org.freedesktop.UDisks2";
const QString kRoot = "/org/freedesktop/UDisks2";
// These interface names serve both as keys into the per-object Interfaces map and as the interface
// of method calls on a card's path.
const QString kBlock = "org.freedesktop.UDisks2.Block";
const QString kFilesystem = "org.freedesktop.UDisks2.Filesystem";
const QString kDrive = "org.freedesktop.UDisks2.Drive";
const QString kLoop = "org.freedesktop.UDisks2.Loop";
const QString kPartition = "org.freedesktop.UDisks2.Partition";
const QString kPartitionTable = "org.freedesktop.UDisks2.PartitionTable";
// Long enough for the desktop's password prompt and a repair of a large card.
constexpr int kCallTimeoutMs = 30 * 60 * 1000;

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QString, Interfaces>;

// "ay" values end in a zero byte.
std::string bytesText(const QVariant& value) {
    // Byte-array properties such as Device arrive as a QByteArray inside the variant.
    QByteArray bytes = value.toByteArray();
    if (bytes.endsWith('\0')) bytes.chop(1);
    return bytes.toStdString();
}

// Reads an array-of-byte-arrays property such as MountPoints, which arrives as an undecoded
// QDBusArgument. A variant that cannot convert, such as a missing property, gives an empty list.
// Each entry loses its trailing zero byte, as in bytesText.
std::vector<std::string> byteArrays(const QVariant& value) {
    std::vector<std::string> texts;
    if (!value.canConvert<QDBusArgument>()) return texts;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QByteArray bytes;
        argument >> bytes;
        if (bytes.endsWith('\0')) bytes.chop(1);
        texts.push_back(bytes.toStdString());
    }
    argument.endArray();
    return texts;
}

QString objectPath(const QVariant& value) {
    return value.value<QDBusObjectPath>().path();
}

// Walks the GetManagedObjects reply as object path, then interface name, then property map. The
// outer two maps are opened by hand, and each begin must be matched by its end in this order, or
// the later entries are read from the wrong place.
Objects managedObjects(const QDBusArgument& argument) {
    Objects objects;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QDBusObjectPath path;
        argument >> path;
        Interfaces interfaces;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            QString name;
            QVariantMap properties;
            // The innermost property map decodes in one step through the QVariantMap operator.
            argument >> name >> properties;
            argument.endMapEntry();
            interfaces.insert(name, properties);
        }
        argument.endMap();
        argument.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    argument.endMap();
    return objects;
}

// A drive counts when either removable flag is set, or when its connection bus is sdio even if
// neither flag is.
bool isRemovableDrive(const QVariantMap& drive) {
    return drive.value("Removable").toBool() || drive.value("MediaRemovable").toBool() ||
           drive.value("ConnectionBus").toString() == "sdio";
}

// Vendor and model joined by a space, then trimmed, so a missing half leaves no stray space and
// both missing gives an empty string.
std::string modelOf(const QVariantMap& drive) {
    QString text = (drive.value("Vendor").toString() + " " + drive.value("Model").toString());
    return text.trimmed().toStdString();
}

// A block object that is a card: on a removable drive, or a loop device this user set up;
// never a disk whose partitions are the cards, nor one the system marks as its own.
std::optional<RemovableCard> cardOf(const QString& path, const Interfaces& interfaces,
                                    const Objects& objects) {
    // Objects without the Block interface are not volumes, and a block with a partition table is a
    // whole disk whose partitions appear as objects of their own.
    if (!interfaces.contains(kBlock) || interfaces.contains(kPartitionTable)) return std::nullopt;
    const QVariantMap& block = interfaces[kBlock];
    // Blocks of size zero and blocks the service hints to ignore are left out.
    if (block.value("HintIgnore").toBool() || block.value("Size").toULongLong() == 0)
        return std::nullopt;
    // The Drive property is an object path looked up in the same reply; a path that is not among
    // the objects gives an empty map, so the drive fields below become empty.
    QVariantMap drive = objects.value(objectPath(block.value("Drive"))).value(kDrive);
    // A loop device counts only when SetupByUID equals this process's real user id, and such a
    // device skips the system-hint and removable-drive tests below.
    bool loopOfUser = interfaces.contains(kLoop) &&
                      interfaces[kLoop].value("SetupByUID").toUInt() == uint(::getuid());
    if (!loopOfUser && (block.value("HintSystem").toBool() || !isRemovableDrive(drive)))
        return std::nullopt;
    RemovableCard card;
    card.serviceId = path.toStdString();
    // PreferredDevice wins; Device is used only when that is empty.
    card.device = bytesText(block.value("PreferredDevice"));
    if (card.device.empty()) card.device = bytesText(block.value("Device"));
    card.sizeBytes = block.value("Size").toULongLong();
    // fsType is filled only when the probed usage is a file system, so other signatures leave it
    // empty.
    if (block.value("IdUsage").toString() == "filesystem")
        card.fsType = block.value("IdType").toString().toStdString();
    card.label = block.value("IdLabel").toString().toStdString();
    card.uuid = block.value("IdUUID").toString().toStdString();
    card.driveId = drive.value("Id").toString().toStdString();
    card.serial = drive.value("Serial").toString().toStdString();
    card.model = loopOfUser ? "Loop device of " + bytesText(interfaces[kLoop].value("BackingFile"))
                            : modelOf(drive);
    // Only partitions carry an offset on their disk; other cards keep the default offset.
    if (interfaces.contains(kPartition))
        card.offsetBytes = interfaces[kPartition].value("Offset").toULongLong();
    // MountPoints sits on the Filesystem interface, so a block without it gives an empty list;
    // only the first mount point is kept.
    std::vector<std::string> mounts =
        byteArrays(interfaces.value(kFilesystem).value("MountPoints"));
    if (!mounts.empty()) card.mountPoint = mounts.front();
    return card;
}

// The standard options: the desktop may ask the user for authorisation.
QVariantMap interactive() {
    // Passed as the options argument of each interactive call so the service may prompt for
    // authorisation rather than refuse.
    return {{"auth.no_user_interaction", false}};
}

// Maps an error reply to a step result by its error name. Any name containing NotAuthorized gives
// NotAuthorised with the service's message in brackets; the generic bus errors for a vanished
// object, method, interface or service give Gone; the service's Cancelled error gives Cancelled;
// all other errors fail with text like "cannot unmount /dev/sdb1: " followed by the message.
CardStepResult failureOf(const QDBusMessage& reply, const std::string& what,
                         const RemovableCard& card) {
    QString name = reply.errorName();
    std::string message = reply.errorMessage().toStdString();
    if (name.contains("NotAuthorized"))
        return CardStepResult::of(CardStep::NotAuthorised,
                                  "not authorised to " + what + " " + card.device +
                                      (message.empty() ? "" : " (" + message + ")"));
    // Once a card is pulled its object path is gone, and calls on it fail with one of these bus
    // errors.
    if (name == "org.freedesktop.DBus.Error.UnknownObject" ||
        name == "org.freedesktop.DBus.Error.UnknownMethod" ||
        name == "org.freedesktop.DBus.Error.UnknownInterface" ||
        name == "org.freedesktop.DBus.Error.ServiceUnknown")
        return CardStepResult::of(CardStep::Gone, "the card " + card.device + " was removed");
    if (name == "org.freedesktop.UDisks2.Error.Cancelled")
        return CardStepResult::of(CardStep::Cancelled);
    return CardStepResult::failed("cannot " + what + " " + card.device + ": " + message);
}

}  // namespace

Udisks2Cards::Udisks2Cards(QDBusConnection bus) : bus_(std::move(bus)) {}

// True when the name is registered now or can be activated on demand; both queries block on the
// bus.
bool Udisks2Cards::serviceAvailable(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    if (bus.interface()->isServiceRegistered(kService).value()) return true;
    // Started on demand by the bus when a program asks for it.
    return bus.interface()->activatableServiceNames().value().contains(kService);
}

std::vector<RemovableCard> Udisks2Cards::list() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kRoot, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects");
    // A one-minute timeout; a failed or empty reply yields an empty list, so a failure looks the
    // same as having no cards.
    QDBusMessage reply = bus_.call(call, QDBus::Block, 60000);
    std::vector<RemovableCard> cards;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return cards;
    Objects objects = managedObjects(reply.arguments().first().value<QDBusArgument>());
    for (auto object = objects.cbegin(); object != objects.cend(); ++object)
        if (auto card = cardOf(object.key(), object.value(), objects)) cards.push_back(*card);
    // Ordered by comparing device paths as strings, so "/dev/sdb10" sorts before "/dev/sdb2".
    std::sort(cards.begin(), cards.end(),
              [](const RemovableCard& a, const RemovableCard& b) { return a.device < b.device; });
    return cards;
}

namespace {

// Calls a method on the card's object path, allows interactive authorisation, and blocks for up to
// kCallTimeoutMs.
QDBusMessage callOn(const QDBusConnection& bus, const RemovableCard& card, const QString& interface,
                    const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QString::fromStdString(card.serviceId), interface, method);
    call.setArguments(arguments);
    call.setInteractiveAuthorizationAllowed(true);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

bool failed(const QDBusMessage& reply) {
    // An error reply, or any reply that is not a method return such as one from a timeout, counts
    // as failure.
    return reply.type() != QDBusMessage::ReplyMessage;
}

}  // namespace

CardStepResult Udisks2Cards::unmount(const RemovableCard& card) {
    // Uses the mount point recorded when the card was listed; a card listed as unmounted gets no
    // call at all.
    if (card.mountPoint.empty()) return CardStepResult::done();
    QDBusMessage reply = callOn(bus_, card, kFilesystem, "Unmount", {interactive()});
    if (failed(reply)) return failureOf(reply, "unmount", card);
    return CardStepResult::done();
}

CardStepResult Udisks2Cards::mount(const RemovableCard& card) {
    QDBusMessage reply = callOn(bus_, card, kFilesystem, "Mount", {interactive()});
    if (failed(reply)) return failureOf(reply, "mount", card);
    CardStepResult result = CardStepResult::done();
    if (!reply.arguments().isEmpty())
        result.mountPoint = reply.arguments().first().toString().toStdString();
    return result;
}

CardStepResult Udisks2Cards::format(const RemovableCard& card, const CardFormat& formatting,
                                    const std::atomic<int>* cancel) {
    // Cancel is checked only here; once the device is opened, only the surface check can still
    // stop.
    if (cancel && cancel->load() != 0) return CardStepResult::of(CardStep::Cancelled);
    // Exclusive access: the kernel refuses while anything (a mount, another program) holds
    // the device.
    QVariantMap options = interactive();
    // O_EXCL asks for exclusive access, which the kernel refuses while a mount or another program
    // holds the device.
    options.insert("flags", int(O_EXCL));
    QDBusMessage reply = callOn(bus_, card, kBlock, "OpenDevice", {QString("rw"), options});
    if (failed(reply)) return failureOf(reply, "format", card);
    if (reply.arguments().isEmpty()) return CardStepResult::failed("no device was handed over");
    // The descriptor is duplicated so that this code owns and closes its own copy, apart from the
    // one carried by the reply object; -1 means nothing usable arrived.
    int fd = ::dup(reply.arguments().first().value<QDBusUnixFileDescriptor>().fileDescriptor());
    if (fd < 0) return CardStepResult::failed("no device was handed over");
    if (formatting.surfaceProgress) {
        // A surface check runs only when a progress callback is given; any outcome other than
        // Passed closes the descriptor here.
        SurfaceCheck surface = checkSurfaceOf(fd, card.sizeBytes, formatting.surfaceProgress);
        if (surface != SurfaceCheck::Passed) ::close(fd);
        if (surface == SurfaceCheck::Cancelled) return CardStepResult::of(CardStep::Cancelled);
        if (surface == SurfaceCheck::ReadError)
            return CardStepResult::failed("the surface check could not read " + card.device);
        ::lseek(fd, 0, SEEK_SET);
    }
    // The write targets the partition's offset on the opened device, with the card's sector size
    // and the requested type, cluster size and label.
    OpenDeviceFormat format;
    format.fd = fd;
    format.offsetBytes = card.offsetBytes;
    format.request.type = formatting.type;
    format.request.clusterBytes = formatting.clusterBytes;
    format.request.sectorBytes = card.sectorBytes;
    format.request.label = formatting.label;
    // An empty string means the file system was written; any other text is the problem reported as
    // the failure.
    std::string problem = writeFatFileSystem(format);
    ::close(fd);  // the service and the kernel see the new file system once it is closed
    if (!problem.empty()) return CardStepResult::failed(problem);
    // The Rescan reply is ignored, so a failed rescan does not change the result.
    callOn(bus_, card, kBlock, "Rescan", {QVariantMap()});
    return CardStepResult::done();
}

CardStepResult Udisks2Cards::check(const RemovableCard& card, const std::atomic<int>* cancel) {
    if (cancel && cancel->load() != 0) return CardStepResult::of(CardStep::Cancelled);
    QDBusMessage reply = callOn(bus_, card, kFilesystem, "Check", {interactive()});
    if (failed(reply)) return failureOf(reply, "check", card);
    CardStepResult result = CardStepResult::done();
    // Check answers with a boolean; a reply without arguments counts as not consistent.
    result.consistent = !reply.arguments().isEmpty() && reply.arguments().first().toBool();
    return result;
}

CardStepResult Udisks2Cards::repair(const RemovableCard& card) {
    QDBusMessage reply = callOn(bus_, card, kFilesystem, "Repair", {interactive()});
    if (failed(reply)) return failureOf(reply, "repair", card);
    // Repair must answer true; false or no answer means the repair did not succeed.
    if (reply.arguments().isEmpty() || !reply.arguments().first().toBool())
        return CardStepResult::failed("the file system of " + card.device + " was not repaired");
    return CardStepResult::done();
}

}  // namespace dl
