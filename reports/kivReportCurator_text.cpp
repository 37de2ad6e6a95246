// The report as CSV, XML and HTML text: one pass over the row walk with the same values,
// filters and skip rules as the pages; widths and pages play no part.
//
// Quoting: CSV joins cells with ";" and quotes a value that holds ",", ";", a line feed, a
// carriage return or a double quote, doubling its quotes and turning its line feeds into
// ","; so every RFC 4180 reader gets each value back in its own cell. XML escapes every name
// and value as safeXMLString does. HTML escapes cells, and also the diagram's and report's
// names and the headings, so a name can never open a tag. XML and HTML leave out the
// characters XML cannot carry.
#include "core/kivDiagramm.h"
#include "platform/foundation/text/CharacterRules.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Strings.h"
#include "reports/kivReportCurator.h"

namespace reporttext {

constexpr const char* kXMLHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report>\n";
constexpr const char* kXMLName = "<name>%@</name>\n";
constexpr const char* kXMLEnd = "</report>\n";
// A standards-mode document with its title (a browser shows it, a validator wants it).
constexpr const char* kHTMLDocument =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%@</title></head><body>%@</body></html>";
constexpr const char* kHTMLTable =
    "<table border=1 cellspacing=0 cellpadding=1>\n<caption>\n<b>%@</b><br>\n<i>%@</i>\n</caption>\n";
constexpr const char* kHTMLTableEnd = "</table>\n";
constexpr const char* kHTMLIndentedCell = "<td style=\"padding-left:%liem\">%@</td>\n";
constexpr const char* kHTMLCell = "<td>%@</td>\n";

std::string htmlEscape(const std::string& s) {
    std::string out = platform::replaceAll(platform::xmlCharacters(s), "&", "&amp;");
    out = platform::replaceAll(out, "<", "&lt;");
    out = platform::replaceAll(out, ">", "&gt;");
    return platform::replaceAll(out, "\n", "<br>");
}

bool needsQuotes(const std::string& value) { return value.find_first_of(",;\n\r\"") != std::string::npos; }

// One walk of the report's rows for a text output. `Section` writes what a text puts
// around the rows of one diagram:
//   open(d, level) / close(level): the section's or nested diagram's opening and closing;
//   row(o, level): a row or none;
//   appendSection(text, section): how a plain report's drill-down section joins the text.
// The plain report's diagram without a row of its own gives nothing, its drill-down
// sections still follow.
template <class Section>
std::string walk(kivReportCurator& curator, Section& out, const std::shared_ptr<kivDiagramm>& d, int64_t level) {
    if (!d) return {};
    const int32_t structType = curator.report()->structType();
    const bool plain = structType == ReportStructPlain;
    std::string rows;
    bool anyRow = false;
    std::vector<std::shared_ptr<kivDiagramm>> remembered;
    const kivDiagramm::ObjectList objects = d->sortedObjects();
    for (const auto& o : objects) {
        if (auto row = out.row(o, level)) {
            rows += *row;
            anyRow = true;
        }
        if (!o->haveDrillDown()) continue;
        if (curator.isWalkedInPlace(o)) {
            rows += walk(curator, out, o->drillDown(), level + 1);
        } else if (plain) {
            if (auto dd = o->drillDown()) remembered.push_back(dd);
        }
    }
    std::string text;
    if (!plain || anyRow) text = out.open(d, level) + rows + out.close(level);
    for (const auto& dd : remembered) text = out.appendSection(text, walk(curator, out, dd, 0));
    return text;
}

struct CSVSection {
    kivReportCurator& curator;
    std::string open(const std::shared_ptr<kivDiagramm>& d, int64_t level) {
        if (level != 0) return {};
        std::string title = kivReportCurator::csvAddValue(d->name().value_or(""), std::nullopt);
        title = kivReportCurator::csvCloseLine(
            kivReportCurator::csvAddValue(curator.report()->name().value_or(""), title));
        return title + curator.csvHeading();
    }
    std::string close(int64_t) { return {}; }
    std::optional<std::string> row(const std::shared_ptr<kivObject>& o, int64_t level) {
        return curator.csvFromObject(o, level);
    }
    std::string appendSection(const std::string& text, const std::string& section) { return text + section; }
};

struct XMLSection {
    kivReportCurator& curator;
    std::string open(const std::shared_ptr<kivDiagramm>& d, int64_t level) {
        std::string text = "<diagram>\n";
        if (level == 0) text += platform::format(kXMLName, kivObject::safeXMLString(d->name().value_or("")));
        return text;
    }
    std::string close(int64_t) { return "</diagram>\n"; }
    std::optional<std::string> row(const std::shared_ptr<kivObject>& o, int64_t level) {
        return curator.xmlFromObject(o, level);
    }
    std::string appendSection(const std::string& text, const std::string& section) { return text + section; }
};

struct HTMLSection {
    kivReportCurator& curator;
    std::string open(const std::shared_ptr<kivDiagramm>& d, int64_t level) {
        if (level != 0) return {};
        return platform::format(kHTMLTable, htmlEscape(d->name().value_or("")),
                                htmlEscape(curator.report()->name().value_or(""))) +
               curator.htmlHeading();
    }
    std::string close(int64_t level) { return level == 0 ? kHTMLTableEnd : ""; }
    std::optional<std::string> row(const std::shared_ptr<kivObject>& o, int64_t level) {
        return curator.htmlFromObject(o, level);
    }
    std::string appendSection(const std::string& text, const std::string& section) {
        return section.size() >= 2 ? text + "<br>\n" + section : text;
    }
};

}  // namespace reporttext

// ---- CSV ----

std::string kivReportCurator::csvAddValue(const Value& value, const std::optional<std::string>& line) {
    if (!value) return line ? *line + ";" : std::string();
    if (reporttext::needsQuotes(*value)) {
        std::string v = platform::replaceAll(*value, "\n", ",");
        v = platform::replaceAll(v, "\"", "\"\"");
        return line ? *line + ";\"" + v + "\"" : "\"" + v + "\"";
    }
    return line ? *line + ";" + *value : *value;
}

std::string kivReportCurator::csvCloseLine(const std::optional<std::string>& line) { return line.value_or("") + "\n"; }

std::string kivReportCurator::csvHeading() {
    std::optional<std::string> line;
    for (const auto& f : report_->fields())
        line = csvAddValue(kivReportField::fieldNameForType(f->fieldType(), kivReportField::kNameHeading), line);
    return csvCloseLine(line);
}

kivReportCurator::Value kivReportCurator::csvFromObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel) {
    auto values = rowValues(obj, indentLevel);
    if (!values) return std::nullopt;
    std::optional<std::string> line;
    for (const auto& v : *values) line = csvAddValue(v, line);
    return csvCloseLine(line);
}

std::string kivReportCurator::csvFromDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel) {
    reporttext::CSVSection out{*this};
    return reporttext::walk(*this, out, d, indentLevel);
}

std::optional<std::string> kivReportCurator::csvFormat() {
    if (!report_ || !diagramm_ || !haveFields()) return std::nullopt;
    return csvFromDiagramm(diagramm_, 0);
}

// ---- XML ----

kivReportCurator::Value kivReportCurator::xmlFromObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel) {
    auto values = rowValues(obj, indentLevel);
    if (!values) return std::nullopt;
    std::string text = "<object>\n";
    const auto& fields = report_->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!(*values)[i]) continue;
        const std::string key = kivReportField::fieldNameForType(fields[i]->fieldType(), kivReportField::kNameKey);
        text += platform::format("<%@>%@</%@>\n", key, kivObject::safeXMLString(*(*values)[i]), key);
    }
    return text + "</object>\n";
}

std::string kivReportCurator::xmlFromDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel) {
    reporttext::XMLSection out{*this};
    return reporttext::walk(*this, out, d, indentLevel);
}

std::optional<std::string> kivReportCurator::xmlFormat() {
    if (!report_ || !diagramm_ || !haveFields()) return std::nullopt;
    return std::string(reporttext::kXMLHeader) +
           platform::format(reporttext::kXMLName, kivObject::safeXMLString(report_->name().value_or(""))) +
           xmlFromDiagramm(diagramm_, 0) + reporttext::kXMLEnd;
}

// ---- HTML ----

std::string kivReportCurator::htmlHeading() {
    std::string text = "<tr>\n";
    for (const auto& f : report_->fields()) {
        const std::string heading = kivReportField::fieldNameForType(f->fieldType(), kivReportField::kNameHeading);
        text += platform::format("<th>%@</th>\n", reporttext::htmlEscape(heading));
    }
    return text + "</tr>\n";
}

kivReportCurator::Value kivReportCurator::htmlFromObject(const std::shared_ptr<kivObject>& obj, int64_t indentLevel) {
    auto values = rowValues(obj, indentLevel);
    if (!values) return std::nullopt;
    std::string text = "<tr>\n";
    const auto& fields = report_->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string cell = (*values)[i] ? reporttext::htmlEscape(*(*values)[i]) : std::string();
        if (fields[i]->fieldType() == ReportFieldName && indentLevel > 0) {
            text += platform::format(reporttext::kHTMLIndentedCell, indentLevel, cell);
        } else {
            text += platform::format(reporttext::kHTMLCell, cell);
        }
    }
    return text + "</tr>\n";
}

std::string kivReportCurator::htmlFromDiagramm(const std::shared_ptr<kivDiagramm>& d, int64_t indentLevel) {
    reporttext::HTMLSection out{*this};
    return reporttext::walk(*this, out, d, indentLevel);
}

std::optional<std::string> kivReportCurator::htmlFormat() {
    if (!report_ || !diagramm_ || !haveFields()) return std::nullopt;
    // A title is one line of text.
    const std::string title = platform::replaceAll(reporttext::htmlEscape(documentTitle()), "<br>", " ");
    return platform::format(reporttext::kHTMLDocument, title, htmlFromDiagramm(diagramm_, 0));
}
