/*
 * Tests a GROUP_ID value against a tester group filter and turns the filter into a settings string
 * and back.
 */
#include "data/TesterFilter.h"

bool TGroupFilter::accepts(const QVariant& groupId) const
{
    switch (kind) {
    case Kind::AllGroups: return true;
    case Kind::NoGroup: return groupId.isNull();
    // A null value never matches a named group, even though toInt would turn it into 0.
    case Kind::Group: return !groupId.isNull() && groupId.toInt() == Group_ID;
    }
    return true;
}

TGroupFilter TGroupFilter::of(const QVariant& groupId)
{
    return groupId.isNull() ? noGroup() : group(groupId.toInt());
}

QString TGroupFilter::toSetting() const
{
    switch (kind) {
    case Kind::AllGroups: return QStringLiteral("all");
    case Kind::NoGroup: return QStringLiteral("none");
    case Kind::Group: return QString::number(Group_ID);
    }
    return QStringLiteral("all");
}

TGroupFilter TGroupFilter::fromSetting(const QString& text)
{
    if (text == u"none")
        return noGroup();
    bool ok = false;
    const int id = text.toInt(&ok);
    // Any text other than "none" that is not a whole decimal number reads as all groups; this
    // includes "all" itself. A number equal to NoKey reads as all groups too. For example, "7"
    // gives group 7.
    return ok && id != NoKey ? group(id) : allGroups();
}
