# The reference lists that customers choose from, with the entries a new database starts with. The
# office edits them with the list editors; customers store the keys.
#
# The rows are inserted without keys, in key order, so that the counter hands out 1, 2, 3 ... on
# every engine and stays ahead of them for the entries the office adds.

CREATE TABLE Arbeitsverhaeltnis (AbId counter, Arbeitsverhaeltnis text(100));
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Angestellte(r)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Arbeiter(in)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Beamte(r)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Selbständig');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Freiberufler(in)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Auszubildende(r)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Schüler(in) / Student(in)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Hausfrau / Hausmann');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Rentner(in) / Pensionär(in)');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Arbeitsuchend');
INSERT INTO Arbeitsverhaeltnis (Arbeitsverhaeltnis) VALUES ('Geringfügig beschäftigt');

CREATE TABLE Nationalitaeten (NaID counter, Nationalitaet text(100));
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('deutsch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('österreichisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('schweizerisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('niederländisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('belgisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('luxemburgisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('französisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('dänisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('polnisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('tschechisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('italienisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('spanisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('portugiesisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('griechisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('kroatisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('rumänisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('türkisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('ukrainisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('russisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('britisch');
INSERT INTO Nationalitaeten (Nationalitaet) VALUES ('US-amerikanisch');

# The customer types (Status is the type's name).
CREATE TABLE Kundenart (StId counter, Status text(100));
INSERT INTO Kundenart (Status) VALUES ('Privatkunde');
INSERT INTO Kundenart (Status) VALUES ('Firmenkunde');
INSERT INTO Kundenart (Status) VALUES ('Interessent');
INSERT INTO Kundenart (Status) VALUES ('Ehemaliger Kunde');
