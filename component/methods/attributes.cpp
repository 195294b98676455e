/*
 * Applies a method row to its host object: its label and help when present, then, if the row names
 * a class, the class set is reset and that one class is switched on.
 */
#include "methods/attributes.hpp"

#include "common/objects.hpp"
#include "common/resets.hpp"

namespace veltra::methods {

host::Ptr<host::IDevMethod> ComputeMethod(const MethodRow& row, const HostContext& context,
                                          host::Ptr<host::IDevMethod>& Obj) {
    const auto setLabel = [&] {
        if (row.label) Deref(Obj).Label(*row.label);
    };
    const auto setHelp = [&] {
        if (row.help) Deref(Obj).Help(*row.help);
    };
    // Only rows with helpBeforeLabel set, such as give_update_notice, get Help before Label.
    if (row.helpBeforeLabel) {
        setHelp();
        setLabel();
    } else {
        setLabel();
        setHelp();
    }
    if (row.methodClass) {
        ResetMethodClasses(context, Deref(Deref(Obj).Classes()));
        Deref(Deref(Obj).Classes()).Item(*row.methodClass, true);
    }
    return Obj;
}

host::Ptr<host::IDevMethod> KeepMethodValidity(const HostContext&, host::Ptr<host::IDevMethod>& Obj) { return Obj; }

}  // namespace veltra::methods
