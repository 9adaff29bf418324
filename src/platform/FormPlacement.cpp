#include "platform/FormPlacement.h"

#include "platform/SettingsStore.h"

namespace {

std::optional<int> readInt(const SettingsStore& store, const QString& name)
{
    const std::optional<uint32_t> value = store.readDword(name);
    if (!value)
        return std::nullopt;
    return static_cast<int>(static_cast<int32_t>(*value));
}

} // namespace

std::optional<TFormPlacement> readFormPlacement(const QString& programName, const QString& path)
{
    SettingsStore store(programName);
    store.beginGroup(path);
    const auto left = readInt(store, QStringLiteral("Left"));
    const auto top = readInt(store, QStringLiteral("Top"));
    const auto width = readInt(store, QStringLiteral("Width"));
    const auto height = readInt(store, QStringLiteral("Height"));
    const auto state = readInt(store, QStringLiteral("WindowState"));
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return TFormPlacement{*left, *top, *width, *height, state.value_or(0)};
}

void writeFormPlacement(const QString& programName, const QString& path, const TFormPlacement& placement)
{
    SettingsStore store(programName);
    store.beginGroup(path);
    const auto write = [&store](const char* name, int value) {
        store.writeDword(QString::fromLatin1(name), static_cast<uint32_t>(static_cast<int32_t>(value)));
    };
    write("Left", placement.Left);
    write("Top", placement.Top);
    write("Width", placement.Width);
    write("Height", placement.Height);
    write("WindowState", placement.WindowState);
    store.endGroup();
    store.sync();
}
