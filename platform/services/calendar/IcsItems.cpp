// The store's own items through libical: read from their components, and written back into
// the file's text. Only own items are ever parsed (IcsLayout.h); every other byte of a file
// is copied as it stands.
#include "platform/services/calendar/IcsItems.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "platform/foundation/text/CharacterRules.h"
#include "platform/foundation/time/Calendar.h"

namespace platform::services::ics {

namespace {

// Turns the store's own calendar items into objects and writes changed ones back into the text
// they came from. readOwn parses each own piece of a scanned layout by itself, hangs it for a
// moment in a calendar holding the time zones it may name, and keeps in the layout only the pieces
// it could read, each tagged with its UID. splice must follow readOwn, because it matches changes
// to pieces by that UID; it walks the pieces in file order, copies the gaps between them and
// records the new offsets in the layout. Both depend on the conversions between libical times and
// the items' dates.
icaltimezone* utc() { return icaltimezone_get_utc_timezone(); }

icaltimetype utcTime(double instant) {
    // floor rounds towards the past on both sides of 1970: 1.5 becomes 1 and -0.5 becomes -1,
    // where the cast alone would give 0.
    return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(instant)), 0, utc());
}

// The fields of a floating time or date, as written.
DateComponents fieldsOf(icaltimetype t) {
    DateComponents c;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    // A date without a time leaves the hour, minute and second unset rather than zero.
    // floatingTime tells dates from times by this, so an all-day value is still one after a
    // rewrite.
    if (!t.is_date) {
        c.hour = t.hour;
        c.minute = t.minute;
        c.second = t.second;
    }
    return c;
}

// Floating means neither in UTC nor tied to a zone, so the value alone does not fix an instant.
bool isFloating(icaltimetype t) { return !t.zone && !icaltime_is_utc(t); }

// Floating times and dates are local wall-clock times of the device.
std::optional<double> instantOf(icaltimetype t) {
    // A component without the property yields a null time, which ends here as "no value" instead
    // of as some instant.
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    if (icaltime_is_utc(t)) return static_cast<double>(icaltime_as_timet_with_zone(t, utc()));
    if (t.zone) return static_cast<double>(icaltime_as_timet_with_zone(t, t.zone));
    return platform::Calendar::gregorian().date(fieldsOf(t));
}

std::optional<DateComponents> componentsOf(icaltimetype t) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    // A floating value is returned exactly as written, with no trip through an instant. One in UTC
    // or a named zone goes through its instant and comes back with all six fields set, in the
    // terms of the Gregorian calendar object.
    if (isFloating(t)) return fieldsOf(t);
    auto instant = instantOf(t);
    if (!instant) return std::nullopt;
    using U = CalendarUnit;
    return platform::Calendar::gregorian().components(U::Year | U::Month | U::Day | U::Hour | U::Minute | U::Second,
                                                      *instant);
}

std::optional<icaltimetype> floatingTime(const DateComponents& c) {
    // A date needs year, month and day; with one of them missing the caller writes no property at
    // all.
    if (!c.year || !c.month || !c.day) return std::nullopt;
    icaltimetype t = icaltime_null_time();
    t.year = static_cast<int>(*c.year);
    t.month = static_cast<int>(*c.month);
    t.day = static_cast<int>(*c.day);
    // The hour decides the form: 2024-05-01 without an hour becomes the date 20240501, while hour
    // 9 without minutes becomes the time 20240501T090000. Minutes given without an hour are
    // dropped.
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

// Returns the first X- property with the store's name, or null. The component still owns it, so
// fill detaches it before freeing it.
icalproperty* calendarProperty(icalcomponent* c) {
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name && std::string_view(name) == kOwnProperty) return p;
    }
    return nullptr;
}

void removeAll(icalcomponent* c, icalproperty_kind kind) {
    // The search starts afresh each round because the property just found is gone from the list.
    // Removing only detaches it, so it must be freed separately.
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
    // The cast keeps bytes above 127 from counting as negative, so UIDs with UTF-8 letters skip
    // the trial. "run-17" passes at once; "run 17" holds a space and is written and read back.
    for (const char* p = uid; *p && !suspect; ++p) suspect = static_cast<unsigned char>(*p) <= ' ';
    if (!suspect) return true;
    icalcomponent* probe = icalcomponent_new_vevent();
    icalcomponent_set_uid(probe, uid);
    char* written = icalcomponent_as_ical_string_r(probe);
    icalcomponent* back = written ? icalparser_parse_string(written) : nullptr;
    const char* read = back ? icalcomponent_get_uid(back) : nullptr;
    // Compared before the frees below, since `read` points into `back`.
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
        // Either sign is enough: the status, or a COMPLETED property even when its time cannot be
        // read. A reminder can thus be completed without a completion date.
        reminder->completed = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED || completed;
        item = reminder;
    }
    // The UID must not be null here; readOwn drops components without one before calling.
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
        // The first calendar of the right type is taken provisionally and replaced if the wanted
        // one turns up. With calendars A and B of the type, "B" gives A and then B, while an
        // unknown name stays with A. With no calendar of the type, the item has none.
        if (!item->calendar || cal.identifier == wanted) item->calendar = cal;
        if (cal.identifier == wanted) break;
    }
    return item;
}

// Writes the item's fields into its component; other properties stay.
void fill(icalcomponent* c, const CalendarItem& item) {
    // Everything the item can express is cleared first, so a field the item no longer has
    // disappears and none is written twice. DURATION goes as well, because iCalendar does not
    // allow it beside the DTEND written below.
    for (auto kind : {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_LOCATION_PROPERTY, ICAL_URL_PROPERTY,
                      ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                      ICAL_DURATION_PROPERTY, ICAL_DUE_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_STATUS_PROPERTY})
        removeAll(c, kind);
    while (icalproperty* p = calendarProperty(c)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
    // An existing UID is kept, as splice finds the item by it. Only a component made afresh,
    // without one, takes the item's identifier.
    if (!icalcomponent_get_uid(c)) icalcomponent_set_uid(c, item.calendarItemExternalIdentifier.c_str());
    // An item without a modification date is stamped with instant 0, 1970-01-01 00:00:00 UTC, so
    // DTSTAMP and LAST-MODIFIED are present in either case.
    double modified = item.lastModifiedDate.value_or(0);
    icalcomponent_add_property(c, icalproperty_new_dtstamp(utcTime(modified)));
    icalcomponent_add_property(c, icalproperty_new_lastmodified(utcTime(modified)));
    // Cut, so that the item stays within what the store reads (IcsLayout.h).
    auto cut = [](const std::string& s) { return std::string(utf8Head(s, kMaxIcalendarTextBytes)); };
    icalcomponent_add_property(c, icalproperty_new_summary(cut(item.title).c_str()));
    // Empty notes are written as no property, which itemOf reads back as empty notes.
    if (!item.notes.empty()) icalcomponent_add_property(c, icalproperty_new_description(cut(item.notes).c_str()));
    if (item.location) icalcomponent_add_property(c, icalproperty_new_location(cut(*item.location).c_str()));
    if (item.url) icalcomponent_add_property(c, icalproperty_new_url(cut(*item.url).c_str()));
    if (item.calendar) {
        icalproperty* p = icalproperty_new_x(item.calendar->identifier.c_str());
        // scan recognises own items by this property name, and itemOf finds the calendar by its
        // value.
        icalproperty_set_x_name(p, std::string(kOwnProperty).c_str());
        icalcomponent_add_property(c, p);
    }
    if (auto* event = dynamic_cast<const Event*>(&item)) {
        if (event->startDate) icalcomponent_add_property(c, icalproperty_new_dtstart(utcTime(*event->startDate)));
        if (event->endDate) icalcomponent_add_property(c, icalproperty_new_dtend(utcTime(*event->endDate)));
        return;
    }
    // The cast is unchecked: whatever is not an Event is taken to be a Reminder, so a third kind
    // of item would need its own branch above.
    const auto& reminder = static_cast<const Reminder&>(item);
    // Start and due are written as floating values. One that was read in a named zone has already
    // been turned into plain fields by componentsOf, so its zone is not written again.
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
    // This variant hands over a buffer that the caller has to free, hence the copy into a string
    // first.
    char* written = icalcomponent_as_ical_string_r(c);
    std::string out = written ? written : "";
    std::free(written);
    return out;
}

// libical's reading of one own item, or null when it is damaged or not the kind of item the
// layout found.
icalcomponent* parseItem(std::string_view text, const Layout& layout, const Piece& piece) {
    // The caller owns the result and frees it. The piece is parsed without its calendar around it,
    // so zones are not resolved until readOwn attaches it to one.
    icalcomponent* c = icalparser_parse_string(libicalText(text, layout, piece).c_str());
    const icalcomponent_kind kind = piece.todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    // libical marks what it could not read with error properties instead of failing.
    if (c && (icalcomponent_isa(c) != kind || icalcomponent_count_errors(c) > 0)) {
        icalcomponent_free(c);
        c = nullptr;
    }
    return c;
}

// For each calendar of a text, the time zones its own items name, parsed once: an item is
// read inside its calendar's, so that its times resolve as in the whole file.
class ZoneCalendars {
public:
    // Keeps a view and a reference, so text and layout must outlive this object, and layout.own
    // must stay unchanged while `of` is still being called.
    ZoneCalendars(std::string_view text, const Layout& layout) : text_(text), layout_(layout) {}
    ~ZoneCalendars() {
        for (auto& [calendar, root] : roots_) icalcomponent_free(root);
    }
    // The destructor frees the parsed calendars; a copy would free them a second time.
    ZoneCalendars(const ZoneCalendars&) = delete;
    ZoneCalendars& operator=(const ZoneCalendars&) = delete;

    icalcomponent* of(std::size_t calendar) {
        // A reference into the map, so assigning to `root` below also stores the result for the
        // calendar's next item.
        icalcomponent*& root = roots_[calendar];
        if (root) return root;
        std::vector<Piece> own;
        for (const Piece& piece : layout_.own)
            if (piece.calendar == calendar) own.push_back(piece);
        const std::set<std::string> zones = timeZonesUsed(text_, own);
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
        std::set<std::string> added;
        for (const Piece& zone : layout_.timeZones) {
            // Takes zones of this calendar that its own items name, each TZID once: if two
            // definitions share a TZID, the first in the file counts.
            if (zone.calendar != calendar || !zones.count(zone.id) || !added.insert(zone.id).second) continue;
            text += libicalText(text_, layout_, zone);
            // Makes sure that the next BEGIN or END starts on a line of its own.
            if (!text.ends_with('\n')) text += "\r\n";
        }
        text += "END:VCALENDAR\r\n";
        root = icalparser_parse_string(text.c_str());
        if (root && icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
            icalcomponent_free(root);
            root = nullptr;
        }
        // Without its time zones an item still reads: their names are looked up among libical's.
        if (!root) root = icalcomponent_new_vcalendar();
        return root;
    }

private:
    std::string_view text_;
    const Layout& layout_;
    std::map<std::size_t, icalcomponent*> roots_;
};

}  // namespace

Items readOwn(std::string_view text, Layout& layout, const std::vector<Calendar>& calendars, LeftAlone* leftAlone) {
    Items items;
    LeftAlone left;
    ZoneCalendars zones(text, layout);
    std::vector<Piece> kept;
    for (const Piece& piece : layout.own) {
        icalcomponent* c = parseItem(text, layout, piece);
        if (!c) {
            ++left.unreadable;
            continue;
        }
        const char* uid = icalcomponent_get_uid(c);
        // Without an identifier, or one a write would change: not the store's to offer.
        if (!uid || !uidSurvivesWriting(uid) || items.count(uid)) {
            ++left.identifiers;
            icalcomponent_free(c);
            continue;
        }
        icalcomponent* calendar = zones.of(piece.calendar);
        // Attached only while the times are read, so that their TZIDs resolve. It is detached
        // again before being freed, which leaves the shared calendar with nothing but its zones
        // for the next item.
        icalcomponent_add_component(calendar, c);
        auto item = itemOf(c, calendars);
        icalcomponent_remove_component(calendar, c);
        kept.push_back(piece);
        kept.back().id = uid;
        items[uid] = std::move(item);
        icalcomponent_free(c);
    }
    // Replaced only after the loop, which iterates over the old list while `zones` reads it too.
    // Pieces left out are plain text to splice and are copied with the gaps.
    layout.own = std::move(kept);
    if (leftAlone) *leftAlone = left;
    return items;
}

std::string splice(std::string_view text, Layout& layout, const Items& changes) {
    std::string out;
    out.reserve(text.size() + changes.size() * 512);
    std::vector<Piece> own;
    std::set<std::string> present;  // the items the text holds: changed in place
    for (const Piece& piece : layout.own) present.insert(piece.id);
    // The first byte of the old text not yet dealt with. Each step copies up to a piece and then
    // moves past it, which relies on the pieces being in file order and not overlapping.
    std::size_t at = 0;
    // `component` where `from` stood in `text`.
    auto add = [&](std::string component, std::size_t from, Piece piece) {
        // Offsets are taken from the output, because earlier changes shift what follows: if a
        // piece at 100 to 300 grows by 50 bytes, one that began at 300 now begins at 350.
        piece.begin = out.size();
        out.append(placedText(std::move(component), layout, from));
        piece.end = out.size();
        own.push_back(std::move(piece));
    };
    // New items go at the end of the first calendar, which later ones may follow.
    std::size_t calendarEnd = std::string::npos;
    auto addNew = [&] {
        out.append(text.substr(at, layout.calendarEnd - at));
        at = layout.calendarEnd;
        for (const auto& [id, item] : changes) {
            // Null entries are removals, and items already in the text are rewritten by the loop
            // below. A removal whose UID is not in the text has no effect.
            if (!item || present.count(id)) continue;
            icalcomponent* c = newComponent(*item);
            // Set before fill, which then keeps it, so the component carries the key of the change
            // that splice will look for next time.
            icalcomponent_set_uid(c, id.c_str());
            fill(c, *item);
            add(textOf(c), layout.calendarEnd, Piece{0, 0, id, 0, item->entityType() == EntityType::Reminder});
            icalcomponent_free(c);
        }
        calendarEnd = out.size();
    };
    for (const Piece& piece : layout.own) {
        // The first own piece beyond the first calendar's END line means that calendar is
        // finished, so its new items must go out before any later bytes are copied.
        if (calendarEnd == std::string::npos && piece.begin > layout.calendarEnd) addNew();
        out.append(text.substr(at, piece.begin - at));
        at = piece.end;
        auto change = changes.find(piece.id);
        if (change == changes.end()) {
            own.push_back(piece);
            own.back().begin = out.size();
            out.append(text.substr(piece.begin, piece.end - piece.begin));
            own.back().end = out.size();
            continue;
        }
        // `at` is already past the piece, so skipping it here cuts it from the output.
        if (!change->second) continue;  // removed
        // Parsed again from the old text so that fill replaces only the item's own fields and the
        // rest, such as alarms, carries over.
        icalcomponent* c = parseItem(text, layout, piece);
        if (!c) c = newComponent(*change->second);
        fill(c, *change->second);
        add(textOf(c), piece.begin, piece);
        icalcomponent_free(c);
    }
    // No own piece lay beyond the first calendar, so the new items are still due; this also covers
    // a text without own items.
    if (calendarEnd == std::string::npos) addNew();
    out.append(text.substr(at));
    // The layout is updated last, since parseItem, placedText and addNew all need the offsets of
    // the old text until then.
    layout.own = std::move(own);
    layout.calendarEnd = calendarEnd;
    layout.crFrom = crOnlyFrom(out);
    return out;
}

}  // namespace platform::services::ics
