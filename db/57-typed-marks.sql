# Whether a clerk typed a value that the windows otherwise work out from its parts (a contract's net over its
# line's premium and its gross, a line's totals, the accident line's person totals): 1 typed, 0 worked out.
# Kept in the same row and the same statement as the value, so that the field copy carries it with it. The
# program's start marks the values stored before this script as it judged them until then (a value other
# than what its stored parts give), in the same transaction as the script.
ALTER TABLE Vertragsdaten ADD VersicherungsbeitragGetippt yesno DEFAULT 0;
ALTER TABLE Vertragsdaten ADD BruttoGetippt yesno DEFAULT 0;
ALTER TABLE Hausrat ADD GesamtSatzGetippt yesno DEFAULT 0;
ALTER TABLE Hausrat ADD GesamtPraemieGetippt yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD ZwischenBeitragGetippt yesno DEFAULT 0;
ALTER TABLE Wohngebaeude ADD GesamtPraemieGetippt yesno DEFAULT 0;
ALTER TABLE Haftpflicht ADD GesamtBeitragGetippt yesno DEFAULT 0;
ALTER TABLE KFZ_Vertrag ADD GesamtbeitragGetippt yesno DEFAULT 0;
ALTER TABLE Unfall ADD Summe1Getippt yesno DEFAULT 0;
ALTER TABLE Unfall ADD Summe2Getippt yesno DEFAULT 0;
ALTER TABLE Unfall ADD Summe3Getippt yesno DEFAULT 0;
ALTER TABLE Unfall ADD Summe4Getippt yesno DEFAULT 0;
ALTER TABLE Unfall ADD GesamtPraemieGetippt yesno DEFAULT 0;
ALTER TABLE ZusatzVers ADD GesamtBeitragGetippt yesno DEFAULT 0;
ALTER TABLE Leben ADD GesamtBeitragGetippt yesno DEFAULT 0;
