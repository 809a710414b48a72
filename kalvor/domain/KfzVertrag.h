#pragma once
// The motor dialog's values of a motor contract's row (KFZ_Vertrag): the tariff features, the
// classification and the four covers with their premiums. The vehicle columns of the same row are the
// vehicle dialog's (FahrzeugdatenDlg.h) and are not here.
//
// Check boxes are 0 or 1. An empty text is NULL in the row. The claim counts and premium rates are
// whole numbers the user types as text; empty is NULL. A list's value is the chosen entry's text, empty
// when none is chosen (" " is an entry of its own). A date whose status is null is no date.
#include "platform/OleDateTime.h"

#include <string>

struct SKfzVertrag {
    // Tariff features.
    int Privat = 0;
    int Gewerblich = 0;
    int Garage = 0;
    int VN_Partner = 0;
    int Wohneigentum = 0;
    int VN_Halter = 0;
    int BNachlass = 0;

    // Classification.
    std::string Vorversicherung{};
    int KuendAntrag = 0;
    int KuendVers = 0;
    COleDateTime Fschein = NullDate();
    std::string FKlasse{};
    std::string Zweitfahrzeug{};
    std::string SFHaftPflicht_akt{};
    std::string SFHaftPflicht_aktPro{};
    std::string SFHaftPflicht_alt{};
    std::string SFHaftPflicht_altPro{};
    std::string SFFahrzt_akt{};
    std::string SFFahrz_aktPro{};
    std::string SFFahrzt_alt{};
    std::string SFFahrz_altPro{};
    std::string KH_akt{}; // whole numbers typed as text
    std::string FV_akt{};
    std::string FT_akt{};
    std::string KH_alt{};
    std::string FV_alt{};
    std::string FT_alt{};
    std::string Tarif{};
    std::string Kennz_alt{};
    std::string Verbleib{};
    COleDateTime Verbleib_seit = NullDate();
    COleDateTime Beitrag_bis = NullDate();

    // Motor liability.
    int KH_Plus = 0;
    int Pauschal = 0;
    int Mindestdeck = 0;
    std::string Typklasse{};
    std::string SFS_Klasse{};
    std::string Beitragssatz{}; // whole number typed as text
    std::string Typklasse1{};
    std::string SFS_Klasse1{};
    std::string Beitragssatz1{}; // whole number typed as text
    double Beitrag1 = 0.0;

    // Full comprehensive.
    int Vollkasko = 0;
    double VollkaskoEur = 0.0;
    int Vollsowie = 0;
    double SowieEur = 0.0;
    std::string Wegfahrsperre{};
    int VollAusschlussSB = 0;
    double Beitrag2 = 0.0;

    // Partial comprehensive.
    int Teilkasko = 0;
    int Teilsb150 = 0;
    int TeilohneSB = 0;
    double zuschlagTeile = 0.0;
    double WertFz = 0.0;
    double Beitrag3 = 0.0;

    // Motor accident.
    int Pauschsystem = 0;
    int Platzsystem = 0;
    double Tod = 0.0;
    double Invalide = 0.0;
    double Tagegeld = 0.0;
    double Krankengeld = 0.0;
    double Beitrag4 = 0.0;

    bool operator==(const SKfzVertrag&) const = default;
};
