# The household-contents line and the natural-hazard add-on of the property lines.

# Household contents: the previous insurance (answer pairs "Ja"/"Nein", its expiry and why it ended, the
# claims of the last five years), the perils covered, the tariff zone with its base rate and the rates
# of the extensions (whole numbers per mille), the sum insured, the contents premium, the three glass
# covers and the total premium.
ALTER TABLE Hausrat ADD Versnummer text(50);
ALTER TABLE Hausrat ADD VorVersJa yesno DEFAULT 0;
ALTER TABLE Hausrat ADD VorVersNein yesno DEFAULT 0;
ALTER TABLE Hausrat ADD VorAblehnungJa yesno DEFAULT 0;
ALTER TABLE Hausrat ADD VorAblehnungNein yesno DEFAULT 0;
ALTER TABLE Hausrat ADD VorSchadenJa yesno DEFAULT 0;
ALTER TABLE Hausrat ADD VorSchadenNein yesno DEFAULT 0;
ALTER TABLE Hausrat ADD VorAblauf datetime;
ALTER TABLE Hausrat ADD VorGesell text(100);
ALTER TABLE Hausrat ADD VorVersNr text(50);
ALTER TABLE Hausrat ADD VorGrund text(100);
ALTER TABLE Hausrat ADD VorAnzahl int;
ALTER TABLE Hausrat ADD VorEuro double;
ALTER TABLE Hausrat ADD VorGefahr text(255);
ALTER TABLE Hausrat ADD VorVonWem text(100);
ALTER TABLE Hausrat ADD Blitz yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Diebstahl yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Wasser yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Sturm yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Tarif1 yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Tarif2 yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Tarif3 yesno DEFAULT 0;
ALTER TABLE Hausrat ADD TarifSatz int;
ALTER TABLE Hausrat ADD Wertsachen yesno DEFAULT 0;
ALTER TABLE Hausrat ADD WertMax int;
ALTER TABLE Hausrat ADD WertSatz int;
ALTER TABLE Hausrat ADD Fahrrad yesno DEFAULT 0;
ALTER TABLE Hausrat ADD FahrradMax int;
ALTER TABLE Hausrat ADD FahrradSatz int;
ALTER TABLE Hausrat ADD SeniorNachl yesno DEFAULT 0;
ALTER TABLE Hausrat ADD SeniorSatz int;
ALTER TABLE Hausrat ADD Schloss yesno DEFAULT 0;
ALTER TABLE Hausrat ADD SchlossSatz int;
ALTER TABLE Hausrat ADD Uverzicht yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Uverzichtqm double;
ALTER TABLE Hausrat ADD UverzichtSatz int;
ALTER TABLE Hausrat ADD GesamtSatz int;
ALTER TABLE Hausrat ADD VersSumme double;
ALTER TABLE Hausrat ADD Glas yesno DEFAULT 0;
ALTER TABLE Hausrat ADD GlasBeitrag double;
ALTER TABLE Hausrat ADD Mobiliar yesno DEFAULT 0;
ALTER TABLE Hausrat ADD Mobiliarqm double;
ALTER TABLE Hausrat ADD MobiliarBeitrag double;
ALTER TABLE Hausrat ADD KunstGlas yesno DEFAULT 0;
ALTER TABLE Hausrat ADD KunstGlasEuro double;
ALTER TABLE Hausrat ADD KunstGlasBeitrag double;
ALTER TABLE Hausrat ADD GesamtPraemie double;
ALTER TABLE Hausrat ADD HausratBeitrag double;

# The natural-hazard add-on of a household-contents or residential-building contract: the property, the
# prior losses, new or replacing cover, the application and start dates, the seven hazard questions with
# two description lines each (the backflow question with the kind of its precaution and "Sonstiges") and
# the add-on's net premium, which the opening dialog adds to its total.
ALTER TABLE Elementar ADD Versnummer text(50);
ALTER TABLE Elementar ADD GrundStueck text(255);
ALTER TABLE Elementar ADD VorSchadenJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD VorSchadenNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD VorGefahr text(255);
ALTER TABLE Elementar ADD VorAnzahl int;
ALTER TABLE Elementar ADD VorEuro double;
ALTER TABLE Elementar ADD Neu yesno DEFAULT 0;
ALTER TABLE Elementar ADD Ersatz yesno DEFAULT 0;
ALTER TABLE Elementar ADD Schaden text(255);
ALTER TABLE Elementar ADD Antrag datetime;
ALTER TABLE Elementar ADD Beginn datetime;
ALTER TABLE Elementar ADD UeberschwJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD UeberschwNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD UeberschwText1 text(255);
ALTER TABLE Elementar ADD UeberschwText2 text(255);
ALTER TABLE Elementar ADD ErdfallJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD ErdfallNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD ErdfallText1 text(255);
ALTER TABLE Elementar ADD ErdfallText2 text(255);
ALTER TABLE Elementar ADD ErdrutschJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD ErdrutschNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD ErdrutschText1 text(255);
ALTER TABLE Elementar ADD ErdrutschText2 text(255);
ALTER TABLE Elementar ADD SchneeJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD SchneeNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD SchneeText1 text(255);
ALTER TABLE Elementar ADD SchneeText2 text(255);
ALTER TABLE Elementar ADD LawineJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD LawineNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD LawineText1 text(255);
ALTER TABLE Elementar ADD LawineText2 text(255);
ALTER TABLE Elementar ADD VorkehrJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD VorkehrNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD VorkehrText1 text(255);
ALTER TABLE Elementar ADD VorkehrText2 text(255);
ALTER TABLE Elementar ADD RueckstJa yesno DEFAULT 0;
ALTER TABLE Elementar ADD RueckstNein yesno DEFAULT 0;
ALTER TABLE Elementar ADD RueckstArt text(50);
ALTER TABLE Elementar ADD RueckstText text(255);
ALTER TABLE Elementar ADD Beitrag double;
