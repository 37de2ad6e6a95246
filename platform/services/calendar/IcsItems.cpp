// The store's own items through libical: read from their components, and written back into
// the file's text. Only own items are ever parsed (IcsLayout.h); every other byte of a file
// is copied as it stands.
#include "platform/services/calendar/IcsItems.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "platform/foundation/time/Calendar.h"

namespace platform::services::ics {

namespace {

icaltimezone* utc() { return icaltimezone_get_utc_timezone(); }

icaltimetype utcTime(double instant) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(instant)), 0, utc());
}

// The fields of a floating time or date, as written.
DateComponents fieldsOf(icaltimetype t) {
    DateComponents c;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    if (!t.is_date) {
        c.hour = t.hour;
        c.minute = t.minute;
        c.second = t.second;
    }
    return c;
}

bool isFloating(icaltimetype t) { return !t.zone && !icaltime_is_utc(t); }

// Floating times and dates are local wall-clock times of the device.
std::optional<double> instantOf(icaltimetype t) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    if (icaltime_is_utc(t)) return static_cast<double>(icaltime_as_timet_with_zone(t, utc()));
    if (t.zone) return static_cast<double>(icaltime_as_timet_with_zone(t, t.zone));
    return platform::Calendar::gregorian().date(fieldsOf(t));
}

std::optional<DateComponents> componentsOf(icaltimetype t) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    if (isFloating(t)) return fieldsOf(t);
    auto instant = instantOf(t);
    if (!instant) return std::nullopt;
    using U = CalendarUnit;
    return platform::Calendar::gregorian().components(U::Year | U::Month | U::Day | U::Hour | U::Minute | U::Second,
                                                      *instant);
}

std::optional<icaltimetype> floatingTime(const DateComponents& c) {
    if (!c.year || !c.month || !c.day) return std::nullopt;
    icaltimetype t = icaltime_null_time();
    t.year = static_cast<int>(*c.year);
    t.month = static_cast<int>(*c.month);
    t.day = static_cast<int>(*c.day);
    if (c.hour) {
        t.hour = static_cast<int>(*c.hour);
        t.minute = static_cast<int>(c.minute.value_or(0));
        t.second = static_cast<int>(c.second.value_or(0));
    } else {
        t.is_date = 1;
    }
    return t;
}

std::optional<std::string> text(const char* value) {
    if (!value) return std::nullopt;
    return std::string(value);
}

icalproperty* calendarProperty(icalcomponent* c) {
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name && std::string_view(name) == kOwnProperty) return p;
    }
    return nullptr;
}

void removeAll(icalcomponent* c, icalproperty_kind kind) {
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// Whether libical writes the UID so that it reads back the same. Only whitespace and control
// bytes can be lost (a bare carriage return is dropped, an edge space trimmed), so other UIDs
// are not tried.
bool uidSurvivesWriting(const char* uid) {
    bool suspect = false;
    for (const char* p = uid; *p && !suspect; ++p) suspect = static_cast<unsigned char>(*p) <= ' ';
    if (!suspect) return true;
    icalcomponent* probe = icalcomponent_new_vevent();
    icalcomponent_set_uid(probe, uid);
    char* written = icalcomponent_as_ical_string_r(probe);
    icalcomponent* back = written ? icalparser_parse_string(written) : nullptr;
    const char* read = back ? icalcomponent_get_uid(back) : nullptr;
    const bool same = read && std::strcmp(read, uid) == 0;
    if (back) icalcomponent_free(back);
    std::free(written);
    icalcomponent_free(probe);
    return same;
}

// The item of a component, with its calendar among `calendars` (the type's first when the
// component names none that fits).
std::shared_ptr<CalendarItem> itemOf(icalcomponent* c, const std::vector<Calendar>& calendars) {
    std::shared_ptr<CalendarItem> item;
    bool isEvent = icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT;
    if (isEvent) {
        auto event = std::make_shared<Event>();
        event->startDate = instantOf(icalcomponent_get_dtstart(c));
        event->endDate = instantOf(icalcomponent_get_dtend(c));
        item = event;
    } else {
        auto reminder = std::make_shared<Reminder>();
        reminder->startDateComponents = componentsOf(icalcomponent_get_dtstart(c));
        reminder->dueDateComponents = componentsOf(icalcomponent_get_due(c));
        icalproperty* completed = icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
        if (completed) reminder->completionDate = instantOf(icalproperty_get_completed(completed));
        reminder->completed = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED || completed;
        item = reminder;
    }
    item->calendarItemExternalIdentifier = icalcomponent_get_uid(c);
    item->title = text(icalcomponent_get_summary(c)).value_or("");
    item->notes = text(icalcomponent_get_description(c)).value_or("");
    item->location = text(icalcomponent_get_location(c));
    if (icalproperty* url = icalcomponent_get_first_property(c, ICAL_URL_PROPERTY)) item->url = text(icalproperty_get_url(url));
    if (icalproperty* modified = icalcomponent_get_first_property(c, ICAL_LASTMODIFIED_PROPERTY))
        item->lastModifiedDate = instantOf(icalproperty_get_lastmodified(modified));
    EntityType type = item->entityType();
    std::string wanted;
    if (icalproperty* p = calendarProperty(c)) wanted = text(icalproperty_get_x(p)).value_or("");
    for (const auto& cal : calendars) {
        if (cal.type != type) continue;
        if (!item->calendar || cal.identifier == wanted) item->calendar = cal;
        if (cal.identifier == wanted) break;
    }
    return item;
}

// Writes the item's fields into its component; other properties stay.
void fill(icalcomponent* c, const CalendarItem& item) {
    for (auto kind : {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_LOCATION_PROPERTY, ICAL_URL_PROPERTY,
                      ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                      ICAL_DURATION_PROPERTY, ICAL_DUE_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_STATUS_PROPERTY})
        removeAll(c, kind);
    while (icalproperty* p = calendarProperty(c)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
    if (!icalcomponent_get_uid(c)) icalcomponent_set_uid(c, item.calendarItemExternalIdentifier.c_str());
    double modified = item.lastModifiedDate.value_or(0);
    icalcomponent_add_property(c, icalproperty_new_dtstamp(utcTime(modified)));
    icalcomponent_add_property(c, icalproperty_new_lastmodified(utcTime(modified)));
    icalcomponent_add_property(c, icalproperty_new_summary(item.title.c_str()));
    if (!item.notes.empty()) icalcomponent_add_property(c, icalproperty_new_description(item.notes.c_str()));
    if (item.location) icalcomponent_add_property(c, icalproperty_new_location(item.location->c_str()));
    if (item.url) icalcomponent_add_property(c, icalproperty_new_url(item.url->c_str()));
    if (item.calendar) {
        icalproperty* p = icalproperty_new_x(item.calendar->identifier.c_str());
        icalproperty_set_x_name(p, std::string(kOwnProperty).c_str());
        icalcomponent_add_property(c, p);
    }
    if (auto* event = dynamic_cast<const Event*>(&item)) {
        if (event->startDate) icalcomponent_add_property(c, icalproperty_new_dtstart(utcTime(*event->startDate)));
        if (event->endDate) icalcomponent_add_property(c, icalproperty_new_dtend(utcTime(*event->endDate)));
        return;
    }
    const auto& reminder = static_cast<const Reminder&>(item);
    if (reminder.startDateComponents)
        if (auto t = floatingTime(*reminder.startDateComponents)) icalcomponent_add_property(c, icalproperty_new_dtstart(*t));
    if (reminder.dueDateComponents)
        if (auto t = floatingTime(*reminder.dueDateComponents)) icalcomponent_add_property(c, icalproperty_new_due(*t));
    icalcomponent_add_property(c, icalproperty_new_status(reminder.completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    if (reminder.completed && reminder.completionDate)
        icalcomponent_add_property(c, icalproperty_new_completed(utcTime(*reminder.completionDate)));
}


icalcomponent* newComponent(const CalendarItem& item) {
    return item.entityType() == EntityType::Event ? icalcomponent_new_vevent() : icalcomponent_new_vtodo();
}

// A component's text.
std::string textOf(icalcomponent* c) {
    char* written = icalcomponent_as_ical_string_r(c);
    std::string out = written ? written : "";
    std::free(written);
    return out;
}

}  // namespace

Items readOwn(std::string_view text, Layout& layout, const std::vector<Calendar>& calendars, std::string& error,
              std::size_t* foreign) {
    Items items;
    if (foreign) *foreign = 0;
    if (layout.own.empty()) return items;
    // One calendar of the own items and the time zones they name, so their times resolve as
    // in the whole file.
    std::string own = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const std::set<std::string> zones = timeZonesUsed(text, layout.own);
    std::set<std::string> added;
    for (const Piece& zone : layout.timeZones)
        if (zones.count(zone.id) && added.insert(zone.id).second) own.append(text.substr(zone.begin, zone.end - zone.begin));
    for (const Piece& piece : layout.own) {
        own.append(text.substr(piece.begin, piece.end - piece.begin));
        if (!own.ends_with('\n')) own.append("\r\n");
    }
    own.append("END:VCALENDAR\r\n");
    icalcomponent* root = icalparser_parse_string(own.c_str());
    std::vector<icalcomponent*> found;
    if (root && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT || icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
                found.push_back(c);
    // libical marks what it could not read with error properties instead of failing.
    if (!root || found.size() != layout.own.size() || icalcomponent_count_errors(root) > 0) {
        if (root) icalcomponent_free(root);
        error = "The calendar file is damaged.";
        return {};
    }
    std::vector<Piece> kept;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const char* uid = icalcomponent_get_uid(found[i]);
        // Without an identifier, or one a write would change: not the store's to offer.
        if (!uid || !uidSurvivesWriting(uid) || items.count(uid)) {
            if (foreign) ++*foreign;
            continue;
        }
        auto item = itemOf(found[i], calendars);
        kept.push_back(layout.own[i]);
        kept.back().id = uid;
        items[uid] = std::move(item);
    }
    layout.own = std::move(kept);
    icalcomponent_free(root);
    return items;
}

std::string splice(std::string_view text, Layout& layout, const Items& changes) {
    std::string out;
    out.reserve(text.size() + changes.size() * 512);
    std::vector<Piece> own;
    std::set<std::string> placed;
    std::size_t at = 0;
    auto add = [&](std::string component, const std::string& id) {
        const std::size_t begin = out.size();
        out.append(component);
        own.push_back(Piece{begin, out.size(), id});
    };
    for (const Piece& piece : layout.own) {
        out.append(text.substr(at, piece.begin - at));
        at = piece.end;
        const std::string_view old = text.substr(piece.begin, piece.end - piece.begin);
        auto change = changes.find(piece.id);
        if (change == changes.end()) {
            add(std::string(old), piece.id);
            continue;
        }
        placed.insert(piece.id);
        if (!change->second) continue;  // removed
        icalcomponent* c = icalparser_parse_string(std::string(old).c_str());
        if (!c) c = newComponent(*change->second);
        fill(c, *change->second);
        add(textOf(c), piece.id);
        icalcomponent_free(c);
    }
    out.append(text.substr(at, layout.calendarEnd - at));
    for (const auto& [id, item] : changes) {
        if (!item || placed.count(id)) continue;
        icalcomponent* c = newComponent(*item);
        icalcomponent_set_uid(c, id.c_str());
        fill(c, *item);
        add(textOf(c), id);
        icalcomponent_free(c);
    }
    const std::size_t calendarEnd = out.size();
    out.append(text.substr(layout.calendarEnd));
    layout.own = std::move(own);
    layout.calendarEnd = calendarEnd;
    return out;
}

}  // namespace platform::services::ics
