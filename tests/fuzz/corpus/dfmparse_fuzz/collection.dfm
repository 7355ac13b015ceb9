object Grid: TGrid
  Columns = <
    item
      Width = 500
    end
    item
      Title.Caption = 'x'
    end>
  Empty = <>
  Picture.Data = {
    0A0B0C0D
    FF00}
end
