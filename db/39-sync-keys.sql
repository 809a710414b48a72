# The field copy's bookkeeping for the tables of 30-customers.sql to 32-reference.sql: every table's key in
# Sys_PrimKeyValues, and in Sys_References every column that holds such a key, so that rows made on a
# copy keep pointing at the right rows once the master has given them keys of its own.
#
# Not references: Wiedervorlagen.KdId and Kundeninfo.KundenNr hold a customer NUMBER, Mitversicherte.Arbeit
# the name of an employment type; both are copied as they are.

INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (20, 'Arbeitsverhaeltnis.AbId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (30, 'Nationalitaeten.NaID', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (40, 'Kundenart.StId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (50, 'Adressen.id', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (60, 'Firmen.FId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (70, 'Arbeitgeber.AgID', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (80, 'Angehoerige.AnId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (90, 'Betreuer.BeId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (100, 'Kunden.KdId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (110, 'Produkte.iSpId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (120, 'Vertragsdaten.VtId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (130, 'KFZ_Vertrag.KfzId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (140, 'Haftpflicht.iHaId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (150, 'Hausrat.iHsId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (160, 'Elementar.iElId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (170, 'Wohngebaeude.iWoId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (180, 'Rechtsschutz.RsId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (190, 'Schutzbrief.iShId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (200, 'Leben.iLbId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (210, 'Unfall.iUfId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (220, 'Krankheit.iKrId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (230, 'Portfolios.iPoId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (240, 'ZusatzVers.iZuId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (250, 'Kapital.iKpId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (260, 'Rente.iReId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (270, 'Risiko.iRsId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (280, 'Mitversicherte.iMtId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (290, 'Provisionen.PvId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (300, 'Wiedervorlagen.WdId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (310, 'Kundeninfo.KdIn', 0);

# The persons.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Persadr', 'pid', 'Kunden', 'pid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Persadr', 'pid', 'Betreuer', 'pid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Persadr', 'pid', 'Kundeninfo', 'pid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Persadr', 'pid', 'Wiedervorlagen', 'pid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Persadr', 'pid', 'Mitversicherte', 'pid');
# The addresses.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Adressen', 'id', 'Persadr', 'id');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Adressen', 'id', 'Firmen', 'id');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Adressen', 'id', 'Mitversicherte', 'id');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Adressen', 'id', 'Kundeninfo', 'id');
# The companies: a contact person's company, an employer's, a letter's recipient, a contract's insurer.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Firmen', 'FId', 'Persadr', 'FId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Firmen', 'FId', 'Arbeitgeber', 'Fid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Firmen', 'FId', 'Kundeninfo', 'fid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Firmen', 'FId', 'Wiedervorlagen', 'Fid');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Firmen', 'FId', 'Vertragsdaten', 'FiD');
# What a customer row points to.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Arbeitgeber', 'AgID', 'Kunden', 'AgId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Angehoerige', 'AnId', 'Kunden', 'AnId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Kundenart', 'StId', 'Kunden', 'StId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Arbeitsverhaeltnis', 'AbId', 'Kunden', 'Arbeitsverhaeltnis');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Arbeitsverhaeltnis', 'AbId', 'Angehoerige', 'AbId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Nationalitaeten', 'NaID', 'Kunden', 'NaID');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Nationalitaeten', 'NaID', 'Mitversicherte', 'NaID');
# The advisers: of a customer, of a contract, of a resubmission, of a commission record.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Betreuer', 'BeId', 'Kunden', 'BeId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Betreuer', 'BeId', 'Vertragsdaten', 'BeId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Betreuer', 'BeId', 'Wiedervorlagen', 'BeId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Betreuer', 'BeId', 'Provisionen', 'BtId');
# Contracts and what belongs to them.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Kunden', 'KdId', 'Vertragsdaten', 'KdId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Produkte', 'iSpId', 'Vertragsdaten', 'iSpId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Provisionen', 'VtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Mitversicherte', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'KFZ_Vertrag', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Haftpflicht', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Hausrat', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Elementar', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Wohngebaeude', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Rechtsschutz', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Schutzbrief', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Leben', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Unfall', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Krankheit', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Portfolios', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'ZusatzVers', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Kapital', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Rente', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Vertragsdaten', 'VtId', 'Risiko', 'iVtId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Leben', 'iLbId', 'Mitversicherte', 'iLbId');
# The resubmission a letter came from.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Wiedervorlagen', 'WdId', 'Kundeninfo', 'wid');
