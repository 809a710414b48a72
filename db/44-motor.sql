# The motor line: the tariff features, the classification taken over from the previous insurer, the
# four covers with their premiums and the total, and the description of the vehicle. One row per motor
# contract; the motor dialog writes the first part, the vehicle dialog the columns from FahrzArt on.

# Policy number copy and tariff features.
ALTER TABLE KFZ_Vertrag ADD Versnummer text(50);
ALTER TABLE KFZ_Vertrag ADD Privat yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Gewerblich yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Garage yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD VN_Partner yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Wohneigentum yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD VN_Halter yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD BNachlass yesno DEFAULT 0;

# Classification: previous insurer, driving licence, who cancelled, second car, the no-claims classes
# (SF) and premium rates (Pro, in percent) of this and the previous year as the previous insurer
# computed them, the claims reported this year (_akt) and last year (_alt), tariff, old plate and what
# became of the previous vehicle.
ALTER TABLE KFZ_Vertrag ADD Vorversicherung text(255);
ALTER TABLE KFZ_Vertrag ADD KuendAntrag yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD KuendVers yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Fschein datetime;
ALTER TABLE KFZ_Vertrag ADD FKlasse text(20);
ALTER TABLE KFZ_Vertrag ADD Zweitfahrzeug text(50);
ALTER TABLE KFZ_Vertrag ADD SFHaftPflicht_akt text(10);
ALTER TABLE KFZ_Vertrag ADD SFHaftPflicht_aktPro text(10);
ALTER TABLE KFZ_Vertrag ADD SFHaftPflicht_alt text(10);
ALTER TABLE KFZ_Vertrag ADD SFHaftPflicht_altPro text(10);
ALTER TABLE KFZ_Vertrag ADD SFFahrzt_akt text(10);
ALTER TABLE KFZ_Vertrag ADD SFFahrz_aktPro text(10);
ALTER TABLE KFZ_Vertrag ADD SFFahrzt_alt text(10);
ALTER TABLE KFZ_Vertrag ADD SFFahrz_altPro text(10);
ALTER TABLE KFZ_Vertrag ADD KH_akt int;
ALTER TABLE KFZ_Vertrag ADD FV_akt int;
ALTER TABLE KFZ_Vertrag ADD FT_akt int;
ALTER TABLE KFZ_Vertrag ADD KH_alt int;
ALTER TABLE KFZ_Vertrag ADD FV_alt int;
ALTER TABLE KFZ_Vertrag ADD FT_alt int;
ALTER TABLE KFZ_Vertrag ADD Tarif text(50);
ALTER TABLE KFZ_Vertrag ADD Kennz_alt text(50);
ALTER TABLE KFZ_Vertrag ADD Verbleib text(50);
ALTER TABLE KFZ_Vertrag ADD Verbleib_seit datetime;
ALTER TABLE KFZ_Vertrag ADD Beitrag_bis datetime;

# Motor liability.
ALTER TABLE KFZ_Vertrag ADD KH_Plus yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Pauschal yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Mindestdeck yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Typklasse text(10);
ALTER TABLE KFZ_Vertrag ADD SFS_Klasse text(10);
ALTER TABLE KFZ_Vertrag ADD Beitragssatz int;
ALTER TABLE KFZ_Vertrag ADD Typklasse1 text(10);
ALTER TABLE KFZ_Vertrag ADD SFS_Klasse1 text(10);
ALTER TABLE KFZ_Vertrag ADD Beitragssatz1 int;
ALTER TABLE KFZ_Vertrag ADD Beitrag1 double;

# Full comprehensive cover with its deductibles.
ALTER TABLE KFZ_Vertrag ADD Vollkasko yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD VollkaskoEur double;
ALTER TABLE KFZ_Vertrag ADD Vollsowie yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD SowieEur double;
ALTER TABLE KFZ_Vertrag ADD Wegfahrsperre text(100);
ALTER TABLE KFZ_Vertrag ADD VollAusschlussSB yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Beitrag2 double;

# Partial comprehensive cover.
ALTER TABLE KFZ_Vertrag ADD Teilkasko yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Teilsb150 yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD TeilohneSB yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD zuschlagTeile double;
ALTER TABLE KFZ_Vertrag ADD WertFz double;
ALTER TABLE KFZ_Vertrag ADD Beitrag3 double;

# Motor accident cover, and the total of the four premiums.
ALTER TABLE KFZ_Vertrag ADD Pauschsystem yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Platzsystem yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD Tod double;
ALTER TABLE KFZ_Vertrag ADD Invalide double;
ALTER TABLE KFZ_Vertrag ADD Tagegeld double;
ALTER TABLE KFZ_Vertrag ADD Krankengeld double;
ALTER TABLE KFZ_Vertrag ADD Beitrag4 double;
ALTER TABLE KFZ_Vertrag ADD Gesamtbeitrag double;

# The vehicle: kind, maker, type and key numbers, power (KW, PS) and displacement, first registration
# and registration to the policyholder, identification number and plate, season plate, a keeper other
# than the policyholder, mileage, yearly distance and the vehicle's age at registration.
ALTER TABLE KFZ_Vertrag ADD FahrzArt text(100);
ALTER TABLE KFZ_Vertrag ADD Hersteller text(100);
ALTER TABLE KFZ_Vertrag ADD Schluessel text(20);
ALTER TABLE KFZ_Vertrag ADD FzeugTyp text(100);
ALTER TABLE KFZ_Vertrag ADD SchluesselNr text(20);
ALTER TABLE KFZ_Vertrag ADD KW int;
ALTER TABLE KFZ_Vertrag ADD PS int;
ALTER TABLE KFZ_Vertrag ADD ccm int;
ALTER TABLE KFZ_Vertrag ADD Erstzulassung datetime;
ALTER TABLE KFZ_Vertrag ADD IdenNr text(50);
ALTER TABLE KFZ_Vertrag ADD Kennz_akt text(100);
ALTER TABLE KFZ_Vertrag ADD Saison yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD AbwHalter text(255);
ALTER TABLE KFZ_Vertrag ADD ZulDatum datetime;
ALTER TABLE KFZ_Vertrag ADD Kilometer_akt int;
ALTER TABLE KFZ_Vertrag ADD Fahrleistung text(50);
ALTER TABLE KFZ_Vertrag ADD Alterkl text(50);
