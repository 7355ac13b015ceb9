inherited About: TAbout
  Scale = 1.5
  Ratio = -2.25e3
  Text = 'It''s'#13#10'line' +
    'あ'#12354#$3044#$D83D#$DE00
  Lines.Strings = (
    'one'
    'two')
  Nums = (1 2 $FF)
  Anchors = []
  inline Frame1: TFrame
  end
end
