/*
 * Both lookups cast the shared delegate to AppServices at run time and give null when it is not
 * one.
 */
#include "core/screens/AppServices.h"

#include "core/AppDelegate_Base.h"

std::shared_ptr<AppServices> AppServices::shared() {
    return std::dynamic_pointer_cast<AppServices>(AppDelegate_Base::sharedDelegate());
}

std::shared_ptr<AppDelegate_Base> AppServices::appDelegate() {
    auto d = AppDelegate_Base::sharedDelegate();
    return std::dynamic_pointer_cast<AppServices>(d) ? d : nullptr;
}
