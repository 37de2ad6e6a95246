#include "objects/kivDecisionStep.h"

#include "platform/foundation/text/Localization.h"

void kivDecisionStep::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeDecisionPoint;
    altCount_ = 2;
    gH_ = 0;
    stringA_ = platform::localized("Yes");
    stringB_ = platform::localized("No");
    altSectionHeight_ = 0;
}
