// The tool's own words in every language of the description's texts: one row
// a word, its text in each language of kLanguages, in that order. A key no row
// has does not compile (WordKey); "{}" in a text takes the values given, in turn.
//
//   out << Word("read-only", lang);                      // "[nur lesen]" for "de"
//   out << Word("sent-with", lang, {"175"});             // "sent with command 175"
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "device_service/texts.hpp"

namespace veltra::device_service {

// One entry of kWords: a key that WordKey checks and Word looks up, with its texts. All its
// members are string_views in a std::array, so kWords can be built and searched while compiling,
// which WordKey's constructor needs.
struct WordRow {
    // Compared with a WordKey's key twice: at compile time in WordKey's constructor, and at run
    // time in Word. If two rows shared a key, Word would return the first of them.
    std::string_view key;
    // Word indexes this array by the language's position in kLanguages, or by 0 when the language
    // is not there. Each row's texts must therefore follow kLanguages' order exactly.
    std::array<std::string_view, kLanguages.size()> texts;  // en, de, fr, it
};

// std::to_array counts the rows itself, so a word is added just by writing its row here. Word
// fills "{}" in the order the values are given, so each language's text must use the values in the
// same order, as "range" does in every column. Leading and trailing spaces, as in "locked-hint"
// and "go-on-prompt", are kept as written and reach the output unchanged.
inline constexpr auto kWords = std::to_array<WordRow>({
    // The menu and its header.
    {"read-only", {"[read-only]", "[nur lesen]", "[lecture seule]", "[sola lettura]"}},
    {"invalid", {"[invalid]", "[ungültig]", "[non valide]", "[non valido]"}},
    {"edited", {"[edited]", "[geändert]", "[modifié]", "[modificato]"}},
    {"method", {"(method)", "(Methode)", "(méthode)", "(metodo)"}},
    {"no-entries", {"(no entries)", "(keine Einträge)", "(aucune entrée)", "(nessuna voce)"}},
    {"access", {"access:", "Zugriff:", "accès :", "accesso:"}},
    {"link-lost", {"link lost", "Verbindung verloren", "liaison perdue", "collegamento perso"}},
    {"offline-pending",
     {"offline, {} to download", "offline, {} zu übertragen", "hors ligne, {} à transférer",
      "offline, {} da trasferire"}},
    {"offline-unsaved",
     {"offline, {} unsaved", "offline, {} nicht gespeichert", "hors ligne, {} non enregistré(s)",
      "offline, {} non salvati"}},
    // Edits.
    {"is", {"{} is {}", "{} ist {}", "{} vaut {}", "{} è {}"}},
    {"choose-one", {"choose one of:", "wählen Sie eines von:", "choisissez parmi :", "scegliere uno tra:"}},
    {"bits",
     {"bits (give their sum, 0x.. or their texts joined with +):",
      "Bits (ihre Summe, 0x.. oder ihre Texte mit + verbunden):",
      "bits (leur somme, 0x.. ou leurs textes joints par +) :",
      "bit (la loro somma, 0x.. o i loro testi uniti con +):"}},
    {"format", {"format", "Format", "format", "formato"}},
    {"unit", {"unit", "Einheit", "unité", "unità"}},
    {"limits", {"limits", "Grenzen", "limites", "limiti"}},
    {"range", {"{} to {}", "{} bis {}", "{} à {}", "da {} a {}"}},
    {"new-value",
     {"new value (empty: keep): ", "neuer Wert (leer: behalten): ", "nouvelle valeur (vide : garder) : ",
      "nuovo valore (vuoto: mantenere): "}},
    {"unchanged", {"unchanged", "unverändert", "inchangé", "invariato"}},
    {"again",
     {"again, or empty to keep", "noch einmal, oder leer zum Behalten", "à nouveau, ou vide pour garder",
      "di nuovo, o vuoto per mantenere"}},
    {"nothing-sent", {"nothing sent", "nichts gesendet", "rien envoyé", "nulla inviato"}},
    {"sent-with",
     {"sent with command {}", "gesendet mit Kommando {}", "envoyé avec la commande {}",
      "inviato con il comando {}"}},
    {"read-back", {"read back: {}", "zurückgelesen: {}", "relu : {}", "riletto: {}"}},
    {"response-code", {"response code {}", "Antwortcode {}", "code de réponse {}", "codice di risposta {}"}},
    {"kept-for-download",
     {"(kept for download)", "(für die Übertragung behalten)", "(gardé pour le transfert)",
      "(conservato per il trasferimento)"}},
    {"kept-until-save",
     {"(kept until save)", "(bis zum Speichern behalten)", "(gardé jusqu'à l'enregistrement)",
      "(conservato fino al salvataggio)"}},
    {"kept-in-host",
     {"(kept in the host; no command carries it)", "(im Host behalten; kein Kommando überträgt ihn)",
      "(gardé dans l'hôte ; aucune commande ne le transmet)",
      "(conservato nell'host; nessun comando lo trasmette)"}},
    {"read-only-now",
     {"{} is read-only now", "{} ist jetzt nur lesbar", "{} est en lecture seule pour l'instant",
      "{} è ora di sola lettura"}},
    {"locked-hint",
     {" (the device is locked: enter the access code)", " (das Gerät ist gesperrt: Zugangscode eingeben)",
      " (l'appareil est verrouillé : entrez le code d'accès)",
      " (il dispositivo è bloccato: inserire il codice di accesso)"}},
    {"not-valid-now",
     {"{} is not valid now: it cannot be edited", "{} ist jetzt ungültig: nicht änderbar",
      "{} n'est pas valide pour l'instant : non modifiable", "{} non è valido ora: non modificabile"}},
    {"unchanged-no-post",
     {"{} is unchanged; its post-edit actions did not run",
      "{} ist unverändert; seine Aktionen nach dem Ändern liefen nicht",
      "{} est inchangé ; ses actions après modification n'ont pas été exécutées",
      "{} è invariato; le sue azioni dopo la modifica non sono state eseguite"}},
    // Methods.
    {"run", {"run {}", "Ausführen: {}", "exécution : {}", "esecuzione: {}"}},
    {"done", {"done", "fertig", "terminé", "completato"}},
    {"ended-by-abort",
     {"ended by an abort", "durch Abbruch beendet", "terminé par une interruption",
      "terminato da un'interruzione"}},
    {"aborted", {"aborted", "abgebrochen", "interrompu", "interrotto"}},
    {"go-on-prompt",
     {"  [Enter: go on, abort: abort] ", "  [Enter: weiter, abort: abbrechen] ",
      "  [Entrée : continuer, abort : interrompre] ", "  [Invio: continuare, abort: interrompere] "}},
    {"value-prompt",
     {"  value (abort: abort) ", "  Wert (abort: abbrechen) ", "  valeur (abort : interrompre) ",
      "  valore (abort: interrompere) "}},
    {"again-or-abort",
     {"again, or abort", "noch einmal, oder abort", "à nouveau, ou abort", "di nuovo, o abort"}},
    {"saved", {"saved:", "gespeichert:", "enregistré :", "salvato:"}},
    // Refusals.
    {"did-you-mean",
     {"; did you mean {}?", "; meinten Sie {}?", " ; vouliez-vous dire {} ?", "; intendevi {}?"}},
    {"unknown-command",
     {"unknown command {} (help lists the commands)", "unbekanntes Kommando {} (help listet die Kommandos)",
      "commande inconnue {} (help liste les commandes)", "comando sconosciuto {} (help elenca i comandi)"}},
    // The link.
    {"link-lost-line",
     {"the link to {} is lost: the next command that needs the device, or connect, connects again",
      "die Verbindung zu {} ist verloren: das nächste Kommando, das das Gerät braucht, oder connect "
      "verbindet neu",
      "la liaison avec {} est perdue : la prochaine commande qui a besoin de l'appareil, ou connect, la "
      "rétablit",
      "il collegamento con {} è perso: il prossimo comando che richiede il dispositivo, o connect, lo "
      "ristabilisce"}},
});

// A key of kWords, checked when compiled.
class WordKey {
public:
    // Being consteval, every WordKey, and so every Word("...", lang) call, is built while
    // compiling, and its key is checked against kWords then. Only the view of the literal is kept,
    // which is valid because a string literal lives for the whole program.
    consteval WordKey(const char* key) : key_(key) {  // NOLINT: a literal is how a key is written
        bool found = false;
        for (const auto& row : kWords) found = found || row.key == key_;
        // A throw reached during a constant evaluation is not a constant expression, so an unknown
        // key stops the build rather than failing at run time. This is why Word can dereference
        // its find_if result without checking for the end.
        if (!found) throw "no row of kWords has this key";
    }
    // The text Word compares against each row's key to find the row.
    std::string_view key() const { return key_; }

private:
    std::string_view key_;
};

// The word in |lang|; English for a language kLanguages does not have.
std::string_view Word(WordKey key, std::string_view lang);
// The word with each "{}" replaced by the next of |values|.
std::string Word(WordKey key, std::string_view lang, std::initializer_list<std::string_view> values);

}  // namespace veltra::device_service
