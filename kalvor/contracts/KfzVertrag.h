#pragma once
// The motor dialog's values of a motor contract's row (KFZ_Vertrag): the tariff features, the
// classification and the four covers with their premiums. The vehicle columns of the same row are the
// vehicle dialog's (FahrzeugdatenDlg.h) and are not here.
//
// Check boxes are 0 or 1. An empty text is NULL in the row. The claim counts and premium rates are
// whole numbers the user types as text; empty is NULL. A list's value is the chosen entry's text, empty
// when none is chosen (" " is an entry of its own). A date whose status is null is no date.
#include "platform/OleDateTime.h"

#include <QString>

struct SKfzVertrag {
    SKfzVertrag()
    {
        Fschein.SetStatus(COleDateTime::null);
        Verbleib_seit.SetStatus(COleDateTime::null);
        Beitrag_bis.SetStatus(COleDateTime::null);
    }

    // Tariff features.
    int Privat = 0;
    int Gewerblich = 0;
    int Garage = 0;
    int VN_Partner = 0;
    int Wohneigentum = 0;
    int VN_Halter = 0;
    int BNachlass = 0;

    // Classification.
    QString Vorversicherung{};
    int KuendAntrag = 0;
    int KuendVers = 0;
    COleDateTime Fschein{};
    QString FKlasse{};
    QString Zweitfahrzeug{};
    QString SFHaftPflicht_akt{};
    QString SFHaftPflicht_aktPro{};
    QString SFHaftPflicht_alt{};
    QString SFHaftPflicht_altPro{};
    QString SFFahrzt_akt{};
    QString SFFahrz_aktPro{};
    QString SFFahrzt_alt{};
    QString SFFahrz_altPro{};
    QString KH_akt{}; // whole numbers typed as text
    QString FV_akt{};
    QString FT_akt{};
    QString KH_alt{};
    QString FV_alt{};
    QString FT_alt{};
    QString Tarif{};
    QString Kennz_alt{};
    QString Verbleib{};
    COleDateTime Verbleib_seit{};
    COleDateTime Beitrag_bis{};

    // Motor liability.
    int KH_Plus = 0;
    int Pauschal = 0;
    int Mindestdeck = 0;
    QString Typklasse{};
    QString SFS_Klasse{};
    QString Beitragssatz{}; // whole number typed as text
    QString Typklasse1{};
    QString SFS_Klasse1{};
    QString Beitragssatz1{}; // whole number typed as text
    double Beitrag1 = 0.0;

    // Full comprehensive.
    int Vollkasko = 0;
    double VollkaskoEur = 0.0;
    int Vollsowie = 0;
    double SowieEur = 0.0;
    QString Wegfahrsperre{};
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
