# A contract has at most one row in each line table that its details windows write (all of them but
# Mitversicherte and Portfolios, which keep several). Two workstations that saved the details of a contract
# without a row at the same moment could each add one: the windows showed the newest, the sums added both.
# The newest row of each contract stays, as the windows showed it; the older ones go. The program's start
# reads them before it runs this script and, once the script has run, writes into its log which row of
# which contract stayed and what each row that went held.
DELETE FROM Elementar
    WHERE EXISTS (SELECT 1 FROM Elementar AS newer
        WHERE newer.iVtId = Elementar.iVtId AND newer.iElId > Elementar.iElId);
DELETE FROM Haftpflicht
    WHERE EXISTS (SELECT 1 FROM Haftpflicht AS newer
        WHERE newer.iVtId = Haftpflicht.iVtId AND newer.iHaId > Haftpflicht.iHaId);
DELETE FROM Leben
    WHERE EXISTS (SELECT 1 FROM Leben AS newer
        WHERE newer.iVtId = Leben.iVtId AND newer.iLbId > Leben.iLbId);
DELETE FROM Rechtsschutz
    WHERE EXISTS (SELECT 1 FROM Rechtsschutz AS newer
        WHERE newer.iVtId = Rechtsschutz.iVtId AND newer.RsId > Rechtsschutz.RsId);
DELETE FROM Rente
    WHERE EXISTS (SELECT 1 FROM Rente AS newer
        WHERE newer.iVtId = Rente.iVtId AND newer.iReId > Rente.iReId);
DELETE FROM Risiko
    WHERE EXISTS (SELECT 1 FROM Risiko AS newer
        WHERE newer.iVtId = Risiko.iVtId AND newer.iRsId > Risiko.iRsId);
DELETE FROM Schutzbrief
    WHERE EXISTS (SELECT 1 FROM Schutzbrief AS newer
        WHERE newer.iVtId = Schutzbrief.iVtId AND newer.iShId > Schutzbrief.iShId);
DELETE FROM Unfall
    WHERE EXISTS (SELECT 1 FROM Unfall AS newer
        WHERE newer.iVtId = Unfall.iVtId AND newer.iUfId > Unfall.iUfId);
DELETE FROM Wohngebaeude
    WHERE EXISTS (SELECT 1 FROM Wohngebaeude AS newer
        WHERE newer.iVtId = Wohngebaeude.iVtId AND newer.iWoId > Wohngebaeude.iWoId);
DELETE FROM ZusatzVers
    WHERE EXISTS (SELECT 1 FROM ZusatzVers AS newer
        WHERE newer.iVtId = ZusatzVers.iVtId AND newer.iZuId > ZusatzVers.iZuId);
DELETE FROM Kapital
    WHERE EXISTS (SELECT 1 FROM Kapital AS newer
        WHERE newer.iVtId = Kapital.iVtId AND newer.iKpId > Kapital.iKpId);
DELETE FROM KFZ_Vertrag
    WHERE EXISTS (SELECT 1 FROM KFZ_Vertrag AS newer
        WHERE newer.iVtId = KFZ_Vertrag.iVtId AND newer.KfzId > KFZ_Vertrag.KfzId);
DELETE FROM Hausrat
    WHERE EXISTS (SELECT 1 FROM Hausrat AS newer
        WHERE newer.iVtId = Hausrat.iVtId AND newer.iHsId > Hausrat.iHsId);
DELETE FROM Krankheit
    WHERE EXISTS (SELECT 1 FROM Krankheit AS newer
        WHERE newer.iVtId = Krankheit.iVtId AND newer.iKrId > Krankheit.iKrId);
