/*
 * Reads and writes a window's placement as five DWORD values under a settings group, and fits a
 * stored rectangle onto the available screens. Values are stored as the unsigned bit pattern of
 * the signed int, so negative positions round-trip.
 */
#include "platform/FormPlacement.h"

#include "platform/SettingsStore.h"

#include <algorithm>

namespace {

std::optional<int> readInt(const SettingsStore& store, const QString& name)
{
    const std::optional<uint32_t> value = store.readDword(name);
    if (!value)
        return std::nullopt;
    // The stored bits are taken as signed, so 0xFFFFFF9C reads back as -100.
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
    // A missing WindowState defaults to Normal. A missing corner or size value, or a width or
    // height of zero or less, rejects the whole placement.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return TFormPlacement{*left, *top, *width, *height, state.value_or(0)};
}

QRect placedOnScreens(const QPoint& topLeft, const QSize& size, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return QRect(topLeft, size);
    // In 64 bits: a stored size may be as large as an int holds.
    const auto overlapOf = [&](const QRect& screen) {
        // The overlap is the smaller right edge minus the larger left edge. For example, a window
        // at x 1800 with width 400 on a screen spanning 0..1920 gives min(2200, 1920) - max(1800,
        // 0) = 120.
        const qint64 width = std::min<qint64>(qint64(topLeft.x()) + size.width(), qint64(screen.x()) + screen.width())
            - std::max<qint64>(topLeft.x(), screen.x());
        const qint64 height = std::min<qint64>(qint64(topLeft.y()) + size.height(),
                                               qint64(screen.y()) + screen.height())
            - std::max<qint64>(topLeft.y(), screen.y());
        return width > 0 && height > 0 ? width * height : 0;
    };
    // The overlap must be strictly greater to replace the choice, so a window overlapping no
    // screen goes to the first (primary) screen, and ties keep the earlier screen.
    QRect screen = screens.first();
    qint64 bestOverlap = 0;
    for (const QRect& candidate : screens) {
        const qint64 area = overlapOf(candidate);
        if (area > bestOverlap) {
            bestOverlap = area;
            screen = candidate;
        }
    }
    // The size is clamped to between 1 and the screen's size, then the corner is clamped so the
    // far edge stays on the screen. In the example above, left becomes at most 0 + 1920 - 400 =
    // 1520.
    const int width = qBound(1, size.width(), screen.width());
    const int height = qBound(1, size.height(), screen.height());
    const int left = qBound(screen.left(), topLeft.x(), screen.left() + screen.width() - width);
    const int top = qBound(screen.top(), topLeft.y(), screen.top() + screen.height() - height);
    return QRect(left, top, width, height);
}

void writeFormPlacement(const QString& programName, const QString& path, const TFormPlacement& placement)
{
    SettingsStore store(programName);
    store.beginGroup(path);
    const auto write = [&store](const char* name, int value) {
        // Each int is stored as its 32-bit pattern, the inverse of readInt.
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
