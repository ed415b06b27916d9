#include "GameAssets.h"

#include <QFile>
#include <QString>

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

ResourceNotFound::ResourceNotFound(const std::string& name)
    : std::runtime_error("Resource " + name + " not found") {}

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
    // The format comes from the bytes (the names carry no extension); QImage keeps the file's own
    // pixel format, so 8-bit bricks stay indexed.
    QImage picture = QImage::fromData(ResourceBytes(name));
    if (picture.isNull()) {
        throw std::runtime_error("Resource " + std::string(name) + " is not a picture");
    }
    return picture;
}

QImage LoadBrickPicture(int typ) {
    return LoadPicture("STEIN" + std::to_string(typ));
}

QImage BallPicture() {
    return LoadPicture("ball");
}

QImage PaddlePicture() {
    return LoadPicture("paddle");
}

QImage PanelPicture() {
    return LoadPicture("panel");
}

QImage IcoPicture() {
    return LoadPicture("icon");
}

QImage IconPicture(int size) {
    return LoadPicture("icon-" + std::to_string(size));
}

}  // namespace tessaroll
