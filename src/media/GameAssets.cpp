#include "media/GameAssets.h"

#include <QFile>
#include <QString>

#include <stdexcept>
#include <string>

// Q_INIT_RESOURCE declares the registration function of assets.qrc where it stands, so it has to
// stand outside any namespace.
static void RegisterMediaResources() {
    Q_INIT_RESOURCE(assets);
}

namespace tessaroll {

namespace {

QString ResourcePath(std::string_view name) {
    return QStringLiteral(":/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

void InitMediaResources() {
    // Thread-safe and once per process.
    static const bool registered = (RegisterMediaResources(), true);
    static_cast<void>(registered);
}

QByteArray ResourceBytes(std::string_view name) {
    InitMediaResources();
    QFile file(ResourcePath(name));
    // Opening also fails for the resource folders themselves (":/"), which are no resource either.
    if (name.empty() || !file.open(QIODevice::ReadOnly)) {
        throw ResourceNotFound(std::string(name));
    }
    return file.readAll();
}

QImage LoadPicture(std::string_view name) {
    // The format comes from the bytes (the names carry no extension).
    QImage picture = QImage::fromData(ResourceBytes(name));
    if (picture.isNull()) {
        throw std::runtime_error("Resource " + std::string(name) + " is not a picture");
    }
    return picture;
}

QImage IcoPicture() {
    return LoadPicture("icon");
}

QImage IconPicture(int size) {
    return LoadPicture("icon-" + std::to_string(size));
}

}  // namespace tessaroll
