# Residential building: the previous insurance (answer pairs "Ja"/"Nein", its expiry, insurer and
# policy, why it ended, earlier claims and refused applications), the building (construction year,
# tariff zones, construction and house type, living area and premium per square metre), the
# deductible and the cover variant, the inclusions with one premium each, the total premium and the
# property's address. Baujahr, VorAnzahl and GarageAnz are whole numbers typed as text.
ALTER TABLE Wohngebaeude ADD Versnummer text(50);
ALTER TABLE Wohngebaeude ADD VorVersJa yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD VorVersNein yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD VorAblehnungJa yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD VorAblehnungNein yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD VorSchadenJa yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD VorSchadenNein yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD VorAblauf datetime;
ALTER TABLE Wohngebaeude ADD VorGesell text(100);
ALTER TABLE Wohngebaeude ADD VorVersNr text(50);
ALTER TABLE Wohngebaeude ADD VorGrund text(100);
ALTER TABLE Wohngebaeude ADD VorAnzahl int;
ALTER TABLE Wohngebaeude ADD VorEuro double;
ALTER TABLE Wohngebaeude ADD VorGefahr text(255);
ALTER TABLE Wohngebaeude ADD VorAblehnung text(100);
ALTER TABLE Wohngebaeude ADD Gebaeude yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Baujahr int;
ALTER TABLE Wohngebaeude ADD Leitungswasserzone text(50);
ALTER TABLE Wohngebaeude ADD Sturmzone text(50);
ALTER TABLE Wohngebaeude ADD Bauart text(100);
ALTER TABLE Wohngebaeude ADD Haustyp text(100);
ALTER TABLE Wohngebaeude ADD MitSB yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD OhneSB yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Luxus yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Komfort yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Hausqm double;
ALTER TABLE Wohngebaeude ADD GrundBeitrag double;
ALTER TABLE Wohngebaeude ADD ZwischenBeitrag double;
ALTER TABLE Wohngebaeude ADD Garage yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Pool yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Zuleitung yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Ableitung yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD Elementar yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD GarageAnz int;
ALTER TABLE Wohngebaeude ADD GarageBeitrag double;
ALTER TABLE Wohngebaeude ADD PoolBeitrag double;
ALTER TABLE Wohngebaeude ADD ZuleitungBeitrag double;
ALTER TABLE Wohngebaeude ADD AbleitungBeitrag double;
ALTER TABLE Wohngebaeude ADD ElementarBeitrag double;
ALTER TABLE Wohngebaeude ADD GesamtPraemie double;
ALTER TABLE Wohngebaeude ADD GrundStueck text(255);
