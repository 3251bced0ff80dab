// What each of formats 11 to 14 writes to Kontrahent_Nip and passes to the
// contractor resolver as PESEL and VAT-payer flag.
#include "formats/ImportFixture.h"

namespace {

class TaxNumber : public ImportFixture {};

TEST_F(TaxNumber, KontrahentNipPeselAndVatPayerByFormat) {
  struct Case {
    int format;
    int vatPayer;  // formats 13 and 14 only
    const char* nip;
    const char* pesel;  // formats 13 and 14 only
    const char* written;
    const char* passedPesel;
    int passedVatPayer;
  };
  // Every case has its own NIP and PESEL, so that no lookup finds another
  // case's contractor.
  const std::vector<Case> cases = {
      {11, 0, "123-456-78-90", nullptr, "123-456-78-90", "", 0},
      {12, 0, "223-456-78-90", nullptr, "223-456-78-90", "", 0},
      // Format 13 drops the dashes of what it writes, not of what it passes.
      {13, 1, "323-456-78-90", "", "N:3234567890", "", 1},
      {13, 1, "", "", "N:", "", 1},
      {13, 0, "555-666-77-88", "800101-12345", "P:80010112345", "800101-12345", 0},
      {13, 0, "111-222", "", "", "", 0},
      // Format 14 keeps them, and writes "P:" even without a PESEL.
      {14, 1, "423-456-78-90", "", "N:423-456-78-90", "", 1},
      {14, 0, "655-666-77-88", "90010112345", "P:90010112345", "90010112345", 0},
      {14, 0, "211-222", "", "P:", "", 0},
  };
  std::vector<Expected> expected;
  for (int format : {11, 12, 13, 14}) {
    std::vector<EntryRecord> records;
    for (const Case& c : cases) {
      if (c.format != format) continue;
      EntryRecord r = OwnContractor(format, int(expected.size()) + 1);
      r.Set("nip", c.nip).SetAmount("net0", 10);
      if (c.pesel) r.Set("pesel", c.pesel).SetInt("vatPayer", c.vatPayer);
      records.push_back(r);
      expected.push_back({"format " + std::to_string(format) + " NIP '" + c.nip + "'",
                          {{"kontrahent_nip", c.written}},
                          {{"nip", c.nip}, {"pesel", c.passedPesel}, {"platnik_vat", QString::number(c.passedVatPayer)}}});
    }
    ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  }
  const auto rows = Entries();
  const auto people = Contractors();
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ExpectColumns(rows[i], expected[i].entry, expected[i].context);
    ExpectColumns(ContractorOf(people, rows[i]), expected[i].contractor, expected[i].context);
  }
}

}  // namespace
