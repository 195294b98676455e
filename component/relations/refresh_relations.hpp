// The refresh relations: after a write of the right variable, the host reads
// the left variables again, because the device changes them itself.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/routes.hpp"

namespace veltra::relations {

// One compile-time row. ComputeRefreshRelation reads the left places up to the first empty one,
// then the single right variable.
struct RefreshRelationRow {
    // The relation item's own name, registered as a relation item. It must differ from every other
    // item name even when case is ignored, which the static_assert in registration.cpp checks.
    std::string_view name;
    // Seven is the capacity; SYSUNITVOLFLOW_Refresh fills all seven, and an eighth initializer
    // would not compile. An empty place before a filled one would cut the list short when it is
    // computed.
    std::array<std::string_view, 7> left;  // in order; unused places stay empty
    // Exactly one variable. It may also appear on the left: HMITST_Refresh rereads HMITST after
    // writing it. Two rows may point at each other: writing SENSPARANOMINALDIAMETERMM rereads
    // SENSPARANOMINALDIAMETERINCH, and writing the inch value rereads the millimetre one.
    std::string_view right;
};

// In registration order.
inline constexpr std::array<RefreshRelationRow, 25> kRefreshRelations = {{
    {.name = "SYSUNITVOLFLOW_Refresh",
     .left = {"HMIHUNDREDPERCENTVAL", "CURROUTPASSIGNEDVAL20MA", "FREQOUTPENDVAL", "STATERELOUTPVALON",
              "STATERELOUTPVALOFF", "PROCPARALOWFLOWCUTONVAL", "SUPERVISIONSIMVAL"},
     .right = "SYSUNITVOLFLOW"},
    {.name = "SYSUNITVOL_Refresh", .left = {"PULSEOUTPVAL"}, .right = "SYSUNITVOL"},
    {.name = "SYSUNITNOMINALDIAMETER_Refresh",
     .left = {"SENSPARAREALDIAMETER"},
     .right = "SYSUNITNOMINALDIAMETER"},
    {.name = "HMITST_Refresh", .left = {"HMITST"}, .right = "HMITST"},
    {.name = "TOTRST1_Refresh", .left = {"TOTRST1"}, .right = "TOTRST1"},
    {.name = "TOTRST2_Refresh", .left = {"TOTRST2"}, .right = "TOTRST2"},
    {.name = "TOTRSTALL_Refresh", .left = {"TOTALLRST"}, .right = "TOTALLRST"},
    {.name = "CURROUTPASSIGN_Refresh",
     .left = {"CURROUTPASSIGNEDVAL20MA", "CURROUTPSIMMODE"},
     .right = "CURROUTPASSIGN"},
    {.name = "CURROUTPSIMMODE_Refresh", .left = {"CURROUTPSIMVAL"}, .right = "CURROUTPSIMMODE"},
    {.name = "FREQOUTPASSIGN_Refresh",
     .left = {"FREQOUTPENDVAL", "FREQOUTPSIMMODE"},
     .right = "FREQOUTPASSIGN"},
    {.name = "FREQOUTPSIMMODE_Refresh", .left = {"FREQOUTPSIMVAL"}, .right = "FREQOUTPSIMMODE"},
    {.name = "PULSEOUTPASSIGN_Refresh", .left = {"PULSEOUTPVAL"}, .right = "PULSEOUTPASSIGN"},
    {.name = "STATERELOUTPASSIGN_Refresh",
     .left = {"STATERELOUTPVALON", "STATERELOUTPVALOFF", "STATERELOUTPSIMMODE"},
     .right = "STATERELOUTPASSIGN"},
    {.name = "STATERELOUTPSIMMODE_Refresh", .left = {"STATERELOUTPSIMVAL"}, .right = "STATERELOUTPSIMMODE"},
    {.name = "PROCPARAASSIGNLOWFLOW_Refresh",
     .left = {"PROCPARALOWFLOWCUTONVAL", "PROCPARALOWFLOWCUTHYST"},
     .right = "PROCPARAASSIGNLOWFLOW"},
    {.name = "PROCPARAEPD_Refresh", .left = {"PROCPARAEPD"}, .right = "PROCPARAEPD"},
    {.name = "PROCPARAEPDADJ_Refresh",
     .left = {"PROCPARAEPDEMPTYADJUST", "PROCPARAEPDFULLADJUST", "PROCPARAOEDEMPTYADJUST", "PROCPARAOEDFULLADJUST"},
     .right = "PROCPARAEPDADJ"},
    {.name = "SENSPARANOMINALDIAMETERMM_Refresh",
     .left = {"SENSPARANOMINALDIAMETERINCH"},
     .right = "SENSPARANOMINALDIAMETERMM"},
    {.name = "SENSPARANOMINALDIAMETERINCH_Refresh",
     .left = {"SENSPARANOMINALDIAMETERMM"},
     .right = "SENSPARANOMINALDIAMETERINCH"},
    {.name = "SUPERVISIONSIMMEASVAR_Refresh",
     .left = {"SUPERVISIONSIMVAL"},
     .right = "SUPERVISIONSIMMEASVAR"},
    {.name = "SUPERVISIONASSIGNSYSERROR_Refresh",
     .left = {"SUPERVISIONCATEGORYSYSERROR"},
     .right = "SUPERVISIONASSIGNSYSERROR"},
    {.name = "SUPERVISIONASSIGNPROCERROR_Refresh",
     .left = {"SUPERVISIONCATEGORYPROCERROR"},
     .right = "SUPERVISIONASSIGNPROCERROR"},
    {.name = "SUPERVISIONRST_Refresh", .left = {"SUPERVISIONRST"}, .right = "SUPERVISIONRST"},
    {.name = "VERSIONINFOSETSWOPTION_Refresh",
     .left = {"VERSIONINFOREMOVESWOPTION"},
     .right = "VERSIONINFOSETSWOPTION"},
    {.name = "VERSIONINFOREMOVESWOPTION_Refresh",
     .left = {"VERSIONINFOSETSWOPTION"},
     .right = "VERSIONINFOREMOVESWOPTION"},
}};

// Fills Obj: a new left list with the left variables in order, then a new right
// list with the right variable. Uses neither Kernel nor ComponentModel.
host::Ptr<host::IRefreshRelation> ComputeRefreshRelation(const RefreshRelationRow& relation,
                                                         const HostContext& context,
                                                         host::Ptr<host::IRefreshRelation>& Obj);

inline constexpr auto kRelationNames = NamesOf<kRefreshRelations>();

}  // namespace veltra::relations
