/*
 * Fetches the fields of one resubmission by its key WdId and tells a failed read, by the code,
 * from a missing row, by *found.
 */
#include "kalvor/data/BriefWiedervorlage.h"

short LoadBriefWiedervorlage(int wdId, SBriefWiedervorlage* row, bool* found, CAppDatabase& db)
{
    *found = false;
    CResultset rows;
    const short code = db.Select("Wiedervorlagen", "KdId,pid,StWort,Fid,Notiz", "WdId=" + std::to_string(wdId), "", &rows);
    if (code != kResultOk)
        return code;
    // Without a row the loop does not run, and *row keeps what the caller put there.
    while (db.MoveNext(&rows)) {
        row->kdId = db.GetString(&rows, "KdId", "");
        row->pid = static_cast<int>(db.GetLong(&rows, "pid", 0));
        row->fid = static_cast<int>(db.GetLong(&rows, "Fid", 0));
        row->stWort = db.GetString(&rows, "StWort", "");
        row->notiz = db.GetString(&rows, "Notiz", "");
        *found = true;
    }
    return code;
}
