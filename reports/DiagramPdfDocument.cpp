// The diagram as a PDF document: one page per diagram, scaled to fit, drawn through the
// objects' own drawing, with URL areas for the objects' external links. With drill-downs,
// each diagram's drill-down pages follow it depth first, joined by named destinations:
// "HDD<id>" marks the top of a diagram's page, "HO<id>" the spot just above an object that
// has a drill-down or a proxy; an object links to its drill-down's page, a proxy to its
// target object, a drill-down's header band back to its parent object. A link to a
// destination outside the exported tree stays and leads nowhere.
//
// Our PDF context takes link areas and destinations in drawing space and maps them through
// the transform, so they are given in diagram coordinates under the page's scale; the
// invert helpers say where they land in the page's bottom-up space.
#include <cmath>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivGroup.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/graphics/PdfContext.h"
#include "reports/DiagramPdfDocument.h"

namespace diagrampdf {

constexpr const char* kDiagramDestination = "HDD%lu";
constexpr const char* kObjectDestination = "HO%lu";
constexpr double kRetrySave = 0.7;

std::string destination(const char* format, uint64_t id) { return platform::format(format, id); }

// The application saves before its data is printed. The main thread saves at once; a job
// hands the save to the main loop, which runs it once the job has let go of the model.
void saveApplication() {
    if (platform::RunLoop::isMainThread()) {
        if (auto d = AppDelegate_Base::sharedDelegate()) d->save();
        return;
    }
    platform::RunLoop::main().dispatch([] {
        platform::runOrDefer(
            [] {
                if (auto d = AppDelegate_Base::sharedDelegate()) d->save();
            },
            kRetrySave);
    });
}

}  // namespace diagrampdf

float DiagramPdfDocument::pdfScaleFor(const kivDiagramm& diagramm, platform::Size pageSize) {
    const double w = diagramm.rect().width, h = diagramm.rect().height;
    const bool wide = w > 0 && std::isfinite(w), high = h > 0 && std::isfinite(h);
    double s = 1;
    if (wide && high) s = std::min(pageSize.width / w, pageSize.height / h);
    else if (wide) s = pageSize.width / w;
    else if (high) s = pageSize.height / h;
    const float f = static_cast<float>(s);
    return f > 0 && std::isfinite(f) ? f : 1.0f;
}

platform::Point DiagramPdfDocument::invertPoint(const platform::Point& p, float scale, platform::Size pageSize) {
    return {p.x * scale, pageSize.height - p.y * scale};
}

platform::Rect DiagramPdfDocument::invertRect(const platform::Rect& r, float scale, platform::Size pageSize) {
    return {r.x * scale, pageSize.height - (r.y + r.height) * scale, r.width * scale, r.height * scale};
}

std::vector<uint8_t> DiagramPdfDocument::makePDFData(kivDiagramm& diagramm, bool drillDowns, bool landscape, bool addBlankPage) {
    auto delegate = AppDelegate_Base::sharedDelegate();
    platform::Size size = delegate ? delegate->pageSize() : AppDelegate_Base::pageSizeForFormat(0);
    if (landscape) size = {size.height, size.width};
    diagrampdf::saveApplication();
    return makePDFData(diagramm, drillDowns, size, addBlankPage);
}

std::vector<uint8_t> DiagramPdfDocument::makePDFData(kivDiagramm& diagramm, bool drillDowns, platform::Size pageSize,
                                             bool addBlankPage) {
    platform::gfx::PdfContext ctx(platform::Rect{0, 0, pageSize.width, pageSize.height});
    ctx.setTitle(diagramm.name().value_or(""));
    const int64_t pages = drawPage(diagramm, ctx, drillDowns, pageSize);
    if (pages <= 1 && addBlankPage) ctx.beginPage();
    return ctx.finish();
}

int64_t DiagramPdfDocument::drawPage(kivDiagramm& diagramm, platform::gfx::PdfContext& ctx, bool drillDowns,
                             platform::Size pageSize) {
    using diagrampdf::destination;
    ctx.beginPage();
    const float s = pdfScaleFor(diagramm, pageSize);
    const platform::Rect r = diagramm.rect();
    // Copies: loading a drill-down must not disturb the walk.
    const kivDiagramm::ObjectList objects = diagramm.kivObjects().toVector();
    const kivDiagramm::LinkList links = diagramm.kivLinks().toVector();

    ctx.save();
    ctx.scale(s, s);
    kivObject::setFillColor(ctBaseFill, ctx);
    ctx.fillRect(r);
    kivObject::setFillColor(ctBase, ctx);
    diagramm.draw(ctx, r);
    diagramm.vorPathDraw(ctx);
    for (const auto& o : objects) {
        if (o->kivType() != ObjectTypeGroup) continue;
        if (auto* group = dynamic_cast<kivGroup*>(o.get())) group->drawArea(ctx);
    }
    for (const auto& o : objects) {
        o->draw(ctx);
        if (!o->linkRef() || o->linkRect().height == 0) continue;
        if (auto url = o->linkURL()) ctx.addLinkToURL(o->linkRect(), *url);
    }
    for (const auto& l : links) l->draw(ctx);
    diagramm.drawHeader(ctx);
    diagramm.drawFooter(ctx);

    if (drillDowns) {
        ctx.addDestination(destination(diagrampdf::kDiagramDestination, diagramm.kivID()), {12, 12});
        if (auto p = diagramm.parent()) {
            ctx.addLinkToDestination({12, 12, r.width - 24, 30}, destination(diagrampdf::kObjectDestination, p->kivID()));
        }
        for (const auto& o : objects) {
            const platform::Rect orect = o->rect();
            const bool drill = o->haveDrillDown();
            if (drill || o->isHaveProxy())
                ctx.addDestination(destination(diagrampdf::kObjectDestination, o->kivID()),
                                   {orect.midX(), orect.minY() - 50});
            if (drill)
                ctx.addLinkToDestination(orect, destination(diagrampdf::kDiagramDestination, o->drillDownID()));
            if (o->kivType() == ObjectTypeProxy && o->altCount() != 0)
                ctx.addLinkToDestination(orect, destination(diagrampdf::kObjectDestination, o->altCount()));
        }
    }
    ctx.restore();

    int64_t pages = 1;
    if (drillDowns) {
        for (const auto& o : objects) {
            if (!o->haveDrillDown()) continue;
            if (auto dd = o->drillDown()) pages += drawPage(*dd, ctx, true, pageSize);
        }
    }
    return pages;
}
