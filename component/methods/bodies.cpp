#include "methods/bodies.hpp"

#include "common/device_codes.hpp"
#include "common/text.hpp"

namespace veltra::methods {
namespace {

// ---- prompts of the current-output trim ----------------------------------------------------

constexpr auto kNote = text::Join("NOTE-Loop may be returned to automatic control",
                                  "|fr|NOTA- La boucle peut être remise en mode automatique",
                                  "|de|HINWEIS- Autom. Steuerg ev. wieder einschalten",
                                  "|kt|.b.NOTE - .e.ru-puwo o-tokonntoro-runi modositekudasai");
constexpr auto kWarning = text::Join("WARN-Loop should be removed from automatic control",
                                     "|fr|ATTENTION- Sortir la boucle du mode automatique",
                                     "|de|WARNUNG-Automat. Steuerg. sollte abgeschaltet werd",
                                     "|kt|.b.WARN .e.ru-puno o-tokonntoro-ruwo kaizyositekudasai");
constexpr auto kConnect = text::Join("Connect reference meter", "|fr|Relier indicateur de réf",
                                     "|de|Referenzanzeige anschl.", "|kt|kizyunnno sokuteikini setuzokusimasu");
constexpr auto kEnter = text::Join("Enter meter value", "|fr|Saisir la valeur de l'indicateur",
                                   "|de|Wert Anzeige eing", "|kt|me-ta-no suutiwo nyuuryokusitekudasai");

// CURROUTPADJSEL: which end point of the current output is trimmed.
enum TrimSelection : std::int16_t { kTrimOff = 0, kTrim4mA = 1, kTrim20mA = 2 };

// The relay's volume-flow limit function (STATERELOUTPASSIGN).
constexpr std::int16_t kRelayFlowLimit = 8;

// PULSEFREQOUTPOPERATIONMODE
enum PulseFrequencyMode : std::int16_t { kPulseMode = 0, kFrequencyMode = 1 };

// device_status bits that make the header show errors: all but configuration changed.
constexpr std::int16_t kHeaderErrorBits = 0xBF;

// The reply handling of the two check methods, set before and after their work.
void CheckMethodReplyHandling(MethodRuntime& m) {
    m->SetReplyAction(0);
    m->SetMaskedReplyAction(255, 0);
    m->SetReplyAction2(0);
    m->SetMaskedReplyAction2(255, 0);
}

// One end point: the user is warned, return_to_normal is registered, the
// reference meter connected, the expected current put in, the reading asked
// for and written to the device.
void TrimEndPoint(MethodRuntime& m, double expectedMilliamps) {
    m.Show(kWarning);
    m->AddAbortMethod("return_to_normal");
    m.Show(kConnect);
    m->AssignFloat("CURROUTPADJVAL", expectedMilliamps);
    m.Ask(kEnter, "CURROUTPADJVAL");
    m->AssignInt(kParameterIndex, kParameterTrimValue);
    m.SendCommandTrans(kWriteMemberOfArray, kByIndex);
}

// Writes HMIACCESSCODE as it now stands and commits.
void SendAccessCode(MethodRuntime& m) {
    m->SaveValues();
    m.SendCommand(kWriteMemberOfArray);
}

// The entered code, then the private code, read in this order.
bool EnteredPrivateCode(MethodRuntime& m) {
    const std::int32_t entered = m->LongValue("HMIACCESSCODE_LOCAL");
    return entered == m->LongValue("HMIPRIVATECODE");
}

}  // namespace

void ReturnToNormal(MethodRuntime& m) { m.Show(kNote); }

void SetLockingStateOffline(MethodRuntime& m) {
    if (m->LongValue("HMIACCESSCODE_LOCAL") == 0) return;
    // The state of access the entered code will give, until the device tells.
    if (m->LongValue("HMIACCESSCODE_LOCAL") == codes::kServiceAccessCode) {
        m->AssignLong("HMISTATELOCKING", codes::kService);
    } else if (EnteredPrivateCode(m)) {
        m->AssignLong("HMISTATELOCKING", codes::kCustomer);
    } else {
        m->AssignLong("HMISTATELOCKING", codes::kLocked);
    }
    m->AssignLong("HMIACCESSCODE", m->LongValue("HMIACCESSCODE_LOCAL"));
    m->AssignLong(kParameterIndex, kParameterAccessCode);
    m.SendCommandTrans(kWriteMemberOfArray, kByIndex);
    m->AssignLong(kParameterIndex, kParameterStateOfAccess);
    m.SendCommandTrans(kReadMemberOfArray, kByIndex);
    m->AssignLong("HMIACCESSCODE_LOCAL", 0);
    m->SaveValues();
}

void GiveUpdateNotice(MethodRuntime&) {}

void CheckRelaySymmetry(MethodRuntime& m) {
    m->PutIntValue("is_RelSymmetry", 1);
    CheckMethodReplyHandling(m);
    if (m->IntValue("HWBLOCKTABLEENTRY3") == codes::kStatusOutputFitted) {
        std::int16_t symmetric = 1;
        if (m->IntValue("STATERELOUTPASSIGN") == kRelayFlowLimit) {
            const auto on = static_cast<float>(m->FloatValue("STATERELOUTPVALON"));
            const auto off = static_cast<float>(m->FloatValue("STATERELOUTPVALOFF"));
            symmetric = (on <= 0 && off <= 0) || (on >= 0 && off >= 0) ? 1 : 0;
        }
        m->PutIntValue("is_RelSymmetry", symmetric);
    }
    m->SaveValues();
    CheckMethodReplyHandling(m);
}

void CheckPulseFrequencyAssignment(MethodRuntime& m) {
    m->PutIntValue("is_PulseAssign", 0);
    m->PutIntValue("is_FreqAssign", 0);
    CheckMethodReplyHandling(m);
    if (m->IntValue("HWBLOCKTABLEENTRY2") == codes::kPulseFrequencyOutputFitted) {
        const std::int16_t mode = m->IntValue("PULSEFREQOUTPOPERATIONMODE");
        if (mode == kPulseMode) m->PutIntValue("is_PulseAssign", m->IntValue("PULSEOUTPASSIGN") != 0 ? 1 : 0);
        if (mode == kFrequencyMode) m->PutIntValue("is_FreqAssign", m->IntValue("FREQOUTPASSIGN") != 0 ? 1 : 0);
    }
    m->SaveValues();
    CheckMethodReplyHandling(m);
}

void TrimCurrentOutput(MethodRuntime& m) {
    m->SetMaskedReplyAction(255, 0);
    m->SetReplyAction(0);
    m->SetMaskedReplyAction2(255, 0);
    m->SetReplyAction2(0);
    m->AssignInt(kParameterIndex, kParameterTrimValue);
    m.SendCommandTrans(kReadMemberOfArray, kByIndex);
    if (m->IntValue("CURROUTPADJSEL") == kTrimOff) m.Show(kNote);
    if (m->IntValue("CURROUTPADJSEL") == kTrim4mA) TrimEndPoint(m, 4);
    if (m->IntValue("CURROUTPADJSEL") == kTrim20mA) TrimEndPoint(m, 20);
}

void ResetConfigChangeFlag(MethodRuntime& m) { m.SendCommand(kResetConfigChangedFlag); }

void ResetConfigChangedWithStatus(MethodRuntime& m) {
    m->SetReplyAction(0);
    m->SetReplyAction2(0);
    m->SetMaskedReplyAction(255, 0);
    m->SetMaskedReplyAction2(255, 0);
    m.Send(kResetConfigChangedFlag);
    // Byte 0 of status is the response code, read afresh at each use.
    if (m.String("status").Item(0) != 0) m.DisplayResponseStatus(kResetConfigChangedFlag, m.String("status").Item(0));
}

void PreDownload(MethodRuntime& m) {
    m.SendCommandTrans(kReadMemberOfArray, kReadStateOfAccessBackup);
    m.SendCommandTrans(kReadMemberOfArray, kReadPrivateCodeBackup);
    // The private code as access code opens the device for the download.
    m->AssignLong(kParameterIndex, kParameterAccessCode);
    m->AssignVariable("HMIACCESSCODE", "HMIPRIVATECODE_Backup");
    SendAccessCode(m);
}

// Restores the state of access found before the download.
void PostDownload(MethodRuntime& m) {
    m.SendCommandTrans(kReadMemberOfArray, kReadPrivateCodeBackup);
    if (m->IntegerValue("HMISTATELOCKING_Backup") == codes::kLocked) {
        // Any code but the private one locks the device again.
        m->AssignLong(kParameterIndex, kParameterAccessCode);
        m->AssignLong("HMIACCESSCODE", m->LongValue("HMIPRIVATECODE_Backup") == 1 ? 2 : 1);
        SendAccessCode(m);
    }
    if (m->IntegerValue("HMISTATELOCKING_Backup") == codes::kCustomer) {
        m->AssignLong(kParameterIndex, kParameterAccessCode);
        m->AssignVariable("HMIACCESSCODE", "HMIPRIVATECODE_Backup");
        SendAccessCode(m);
    }
    if (m->IntegerValue("HMISTATELOCKING_Backup") == codes::kService) {
        m->AssignLong(kParameterIndex, kParameterAccessCode);
        m->AssignLong("HMIACCESSCODE", codes::kServiceAccessCode);
        SendAccessCode(m);
    }
    m->AssignLong(kParameterIndex, kParameterStateOfAccess);
    m.SendCommandTrans(kReadMemberOfArray, kByIndex);
    m->AssignLong(kParameterIndex, kParameterAccessCode);
    m.SendCommandTrans(kReadMemberOfArray, kByIndex);
}

void PreUpload(MethodRuntime& m) {
    m->AssignInt("upload_started", 1);
    m->SaveValues();
}

void PostUpload(MethodRuntime& m) {
    m->AssignInt("upload_started", 0);
    m->SaveValues();
}

// header_status: 1 when the device reports anything but a changed
// configuration, or the last communication failed; else 0.
void HeaderStatusUpdate(MethodRuntime& m) {
    const std::int16_t deviceStatus = m->IntegerValue("device_status");
    m->AssignInt("header_state", 0);
    if ((deviceStatus & kHeaderErrorBits) != 0) {
        m->AssignInt("header_state", 1);
    } else if (m->IntegerValue("__ZEMO__LASTCOMMUNICATIONSTATUS") != 0) {
        m->AssignInt("header_state", 1);
    }
    m->AssignVariable("header_status", "header_state");
    m->SaveValues();
}

}  // namespace veltra::methods
